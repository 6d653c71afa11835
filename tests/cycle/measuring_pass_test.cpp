// The measuring pass on the simulated cards: every actual value on rows 19 to 22; and the
// shot time from counter 2 of the head's card with the timer correction, its maximum and
// the running total.
#include "cycle/measuring_pass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/analog_inputs.h"
#include "cycle/config_load.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/limits.h"
#include "cycle/process_screen.h"
#include "cycle/shot_log_record.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "tests/cycle/measuring_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using cycle::ActualValues;
using platform::Real6;
using testsupport::Copy;
using testsupport::Near;
using testsupport::RowText;

// Columns 22 to 79 of a row as they should read, built from fields.
std::string Fields(std::vector<std::pair<int, std::string>> fields, std::string row) {
  for (auto& [column, text] : fields) row.replace(column - 1, text.size(), text);
  return row.substr(21, 58);
}

class MeasuringPassTest : public testsupport::MeasuringTest {
 protected:
  void OpenHead(int head, int64_t openMs) {
    if (head == 1) {
      machine::PresetShotTimer1(Real6(100));
      machine::RestartCardTimers();
      machine::StartShotHead1();
    } else {
      machine::PresetShotTimer2(Real6(100));
      machine::RestartCardTimers();
      machine::StartShotHead2();
    }
    // The head reports open after its opening delay; the timer counts from then.
    Pc().clock.Wait(DosingMachine().Head(head).openingDelayNs + openMs * platform::kNsPerMs);
  }
};

TEST_F(MeasuringPassTest, EveryActualValueOnItsField) {
  for (int k = 1; k <= 6; ++k) {
    Component(k).FlowMeasured = 1;
    Component(k).PressureMeasured = 1;
    Component(k).TemperatureMeasured = 1;
    System().FlowCounterFactor[k] = 0.1;
  }
  Component(3).PressureMeasured = 0;
  Component(3).TemperatureMeasured = 0;
  Component(6).FlowMeasured = 0;
  Config().FlowCard2Present = 1;
  Config().SamplesChannels0To3 = 2;
  Config().SamplesChannels4To7 = 2;
  cycle::ClearAnalogBuffers();
  const int counts[6] = {1100, 800, 100, 1505, 1000, 500};
  const double temperatures[6] = {25, 26.5, 80, 31.2, 24, 0};
  const int pressures[6] = {150, 160, 99, 140, 600, 0};
  Config().AnalogOffsets[6 + 5] = 10;  // 601 bar is beyond the scale
  for (int k = 1; k <= 6; ++k) {
    const int head = k <= 3 ? 1 : 2, channel = (k - 1) % 3;
    plant->FlowCard(head).SetFixedCount(channel + 1, counts[k - 1]);
    DosingMachine().SetAnalogRaw(head, channel,
                                 sim::DosingMachine::TemperatureRawRtd(temperatures[k - 1]));
    DosingMachine().SetAnalogRaw(head, 4 + channel,
                                 sim::DosingMachine::PressureRaw(pressures[k - 1]));
  }
  for (int k = 1; k <= 6; ++k) {
    cycle::LimitTable.FlowAlarm[k] = {Real6(1000), Real6(0)};
    cycle::LimitTable.FlowWarning[k] = {Real6(1000), Real6(0)};
  }
  cycle::DrawProcessScreen();
  cycle::AddError(99);
  cycle::MeasureAndShowActualValues();
  // The pass starts a fresh error buffer.
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0);
  cycle::MeasureAndShowActualValues();

  const std::string blank(80, ' ');
  EXPECT_EQ(RowText(19, 22, 58), Fields({{22, "   110.0"},
                                         {31, "    80.0"},
                                         {40, "    10.0"},
                                         {49, "   150.5"},
                                         {58, "   100.0"}},
                                        blank));
  EXPECT_EQ(RowText(21, 22, 58), Fields({{22, "   55.00"},
                                         {31, "   40.00"},
                                         {40, "    5.00"},
                                         {49, "   60.08"},
                                         {58, "   39.92"}},
                                        blank));
  EXPECT_EQ(RowText(20, 22, 58),
            Fields({{26, " 150"}, {35, " 160"}, {53, " 140"}, {62, "   0"}, {71, "   0"}}, blank));
  EXPECT_EQ(
      RowText(22, 22, 58),
      Fields({{25, " 25.0"}, {34, " 26.5"}, {52, " 31.2"}, {61, " 24.0"}, {70, "  0.0"}}, blank));
  EXPECT_EQ(testsupport::RowAttrs(19, 22, 1), "0D");
  EXPECT_EQ(testsupport::RowAttrs(22, 70, 1), "0D");

  // Card 1 not answering: the flows and percentages keep their last texts for the pass,
  // whatever the values hold.
  plant->FlowCard(1).SetFixedCount(1, 2000);
  plant->FlowCard(1).SetNeverReady(true);
  Pc().keyboard->Push(0x011B);
  const std::string flows = RowText(19), percentages = RowText(21);
  cycle::ActualValues.Flow[1] = 7;
  cycle::ActualValues.Percentage[1] = 7;
  cycle::MeasureAndShowActualValues();
  EXPECT_EQ(RowText(19), flows);
  EXPECT_EQ(RowText(21), percentages);
}

TEST_F(MeasuringPassTest, ShotTimeFromTheCardTimer) {
  System().HeadTimerCorrection[1] = 0.05;
  cycle::LimitTable.ShotTimeMaximum = 10;
  OpenHead(1, 2500);
  Pc().bus.StartTrace();
  cycle::ReadShotTime(1);
  // Latched, then low and high byte of FFFFh - 2500.
  const std::vector<std::string> expected = {"out 0317 80", "in 0316 -> 3B", "in 0316 -> F6"};
  EXPECT_EQ(TraceLines(), expected);
  EXPECT_TRUE(Near(ActualValues.ShotTime, 2.55));
  EXPECT_EQ(RowText(10, 18, 6), "  2.55");
  EXPECT_EQ(RowText(10, 44, 6), "  2.55");
  EXPECT_TRUE(Near(cycle::CycleTotals.ActualTotalTime, 2.55));
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0);
}

TEST_F(MeasuringPassTest, ShotTimeAgainstItsMaximum) {
  struct Case {
    uint8_t head;
    int64_t openMs;
    double maximum;
    uint16_t code;  // 0 none
  };
  const Case cases[] = {
      {1, 0, -1, 0},       // no time yet: no code, whatever the maximum
      {1, 1500, 1.5, 0},   // equal to the maximum
      {1, 1510, 1.5, 41},  // 0.01 s above it
      {2, 1510, 1.5, 43}, {2, 1490, 1.5, 0},
  };
  for (const Case& c : cases) {
    Restart();
    plant = sim::InstallPlant(Pc());
    machine::InitFlowCards();
    machine::InitIoCards();
    if (c.openMs > 0) OpenHead(c.head, c.openMs);
    cycle::LimitTable.ShotTimeMaximum = c.maximum;
    cycle::ReadShotTime(c.head);
    EXPECT_TRUE(Near(ActualValues.ShotTime, c.openMs / 1000.0)) << c.openMs;
    EXPECT_EQ(cycle::ErrorBuffer.ErrorCodes[0], c.code) << c.openMs;
    EXPECT_EQ(cycle::ErrorBuffer.ShotTimeHigh, c.code != 0) << c.openMs;
  }
}

TEST_F(MeasuringPassTest, TotalTimeOfTheCycle) {
  cycle::ShotRecords[1].Actual.ShotTime = 3.0;
  cycle::ShotRecords[2].Actual.ShotTime = 1.25;
  cycle::LimitTable.ShotTimeMaximum = 10;
  OpenHead(2, 2500);
  for (auto [shot, total] : {std::pair{2, " 5.50"}, std::pair{3, " 6.75"}}) {
    cycle::CurrentShot = static_cast<uint8_t>(shot);
    cycle::ReadShotTime(2);
    EXPECT_EQ(RowText(10, 44, 6), std::string(" ") + total);
    // Each reading takes 2 ms of the open head's time.
    EXPECT_NEAR(cycle::CycleTotals.ActualTotalTime.ToDouble(), std::stod(total), 0.005);
  }
}

TEST_F(MeasuringPassTest, ACorrectionOf99SecondsEndsAfterThreeReadings) {
  System().HeadTimerCorrection[1] = 100;
  OpenHead(1, 1000);
  Pc().speaker->ClearLog();
  Pc().bus.StartTrace();
  cycle::ReadShotTime(1);
  int latches = 0, reads = 0;
  for (const std::string& line : TraceLines()) {
    if (line == "out 0317 80") ++latches;
    if (line.rfind("in 0316", 0) == 0) ++reads;
  }
  EXPECT_EQ(latches, 3);
  EXPECT_EQ(reads, 9);  // two bytes a reading and the dropped one above 99 s
  EXPECT_EQ(Pc().speaker->Tones().size(), 3u);
  EXPECT_EQ(Pc().speaker->Tones().front().frequency, 5000);
  // The dropped byte turns the byte order of the next reading round; the third reading
  // stands, whatever it shows.
  EXPECT_GT(ActualValues.ShotTime, Real6(99));
}

// The simulated plant's defaults on the sample moulds: every pass inside every band, and
// each shot's time and weight inside theirs.
TEST_F(MeasuringPassTest, TheSamplePlantMakesGoodShots) {
  apps::FillSampleWorkDir();
  cycle::LoadConfiguration();
  DosingMachine().UseFlowSource(&plant->dacBoards);
  struct Case {
    uint16_t mould;
    uint8_t shot;
    double weight;  // kg: the set flows over the set time
  };
  for (const Case& c :
       {Case{1, 1, 0.4}, Case{2, 1, 0.4}, Case{3, 1, 0.375}, Case{4, 1, 0.15}, Case{4, 2, 0.16}}) {
    cycle::CurrentMould = c.mould;
    cycle::CurrentShot = c.shot;
    if (c.shot == 1)
      machine::StartSetPoints();
    else
      machine::SetPointsShot2();
    cycle::SelectShotHead();
    const uint8_t head = cycle::CurrentHead;
    cycle::ComputeShotLimits(head);
    // Passes of the idle time before the shot.
    for (int pass = 0; pass < 8; ++pass) cycle::MeasureAndShowActualValues();
    cycle::MeasureAndShowActualValues();
    EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0) << c.mould << "/" << int(c.shot);
    EXPECT_EQ(cycle::WarningSet, 0u) << c.mould << "/" << int(c.shot);

    cycle::ClearFlowSums();
    const Real6 setTime = machine::CurrentMouldRecord.Shot(c.shot).SetShotTime;
    if (head == 1) {
      machine::PresetShotTimer1(setTime);
      machine::RestartCardTimers();
      machine::StartShotHead1();
    } else {
      machine::PresetShotTimer2(setTime);
      machine::RestartCardTimers();
      machine::StartShotHead2();
    }
    Pc().clock.Wait(10 * platform::kNsPerMs);
    while (machine::MixingHeadOpen(head)) {
      cycle::MeasureAndShowActualValues();
      EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0) << c.mould << "/" << int(c.shot);
      cycle::ReadShotTime(head);
      cycle::ComputeShotWeight(head);
    }
    cycle::ReadShotTime(head);
    cycle::ComputeShotWeight(head);
    const cycle::LimitTableType& l = cycle::LimitTable;
    const Real6 time = ActualValues.ShotTime, weight = ActualValues.ShotWeight;
    EXPECT_TRUE(Near(time, setTime.ToDouble())) << c.mould << "/" << int(c.shot);
    EXPECT_TRUE(Near(weight, c.weight)) << c.mould << "/" << int(c.shot);
    EXPECT_TRUE(weight < l.WeightWarning.High && weight > l.WeightWarning.Low);
    if (head == 1)
      machine::StopShotHead1();
    else
      machine::StopShotHead2();
  }
}

}  // namespace
