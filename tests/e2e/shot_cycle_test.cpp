// Shots end to end: trovald's main block on virtual time against the simulated plant's
// cycle sequence, from the strobe through the shots to the end of the cycle. What the
// operator and the plant would check: the shot records built, the heads the machine saw
// open, the telegrams the PLC took, the counters, the screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/error_buffer_unit.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "platform/pc/standin.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "sim/plant.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/screen_text.h"

namespace {

using platform::kNsPerMs;
using platform::Real6;
using sim::CyclePlan;
using sim::PlcTelegram;
using sim::ShotPlan;

constexpr int64_t kFirstStrobeNs = 10000 * kNsPerMs;

// Alarm code c is bit (c-1) mod 8 of byte (c-1) div 8 of a record's alarm set.
bool HasAlarm(const cycle::ShotLogRecord& r, int code) {
  return r.AlarmSet[(code - 1) / 8] & (1 << ((code - 1) % 8));
}

class ShotCycleTest : public testsupport::CollectorRunTest {
 protected:
  // Changes the sample files before the collector reads them.
  template <typename F>
  void ChangeConfig(F change) {
    services::ReadConfigFile();
    change(services::ConfigRecord);
    services::WriteConfigFile();
  }
  template <typename F>
  void ChangeMould(uint16_t mould, F change) {
    if (!services::TakeMouldPageBuffer()) FAIL();
    services::ReadMouldFile(0);
    change(services::MouldPageBuffer->Moulds[mould]);
    services::WriteMouldFile(0);
  }
  // Runs trovald through the cycles and ends it with the quit keys; its exit code.
  int RunCollector(std::vector<CyclePlan> cycles, int seconds = 45,
                   const std::function<void(sim::Plant&)>& before = {}) {
    return CollectorRunTest::RunCollector("+" + std::to_string(seconds) + "s x q Enter",
                                          std::move(cycles), kFirstStrobeNs, before);
  }
  static CyclePlan At(uint16_t position, std::vector<ShotPlan> shots) {
    CyclePlan c;
    c.position = position;
    c.shots = std::move(shots);
    c.periodNs = 120'000 * kNsPerMs;
    return c;
  }
  const cycle::ShotLogRecord& Record(int shot) { return cycle::ShotRecords[shot]; }
  double Weight(int shot) { return static_cast<double>(Record(shot).Actual.ShotWeight); }
  double Time(int shot) { return static_cast<double>(Record(shot).Actual.ShotTime); }
  int Sends(int bytes) {
    int n = 0;
    for (const PlcTelegram& t : plant->plc.Telegrams())
      if (t.kind == PlcTelegram::Kind::Send && static_cast<int>(t.data.size()) == bytes) ++n;
    return n;
  }
};

TEST_F(ShotCycleTest, AGoodOneShotCycle) {
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  // Mould 1 shoots 2.0 s at 200 g/s: 0.4 kg.
  EXPECT_EQ(Record(1).MouldNumber, 1);
  EXPECT_NEAR(Time(1), 2.0, 0.05);
  EXPECT_NEAR(Weight(1), 0.4, 0.02);
  EXPECT_EQ(Record(1).StatusByte & 0x0F, 1);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(1).AlarmSet[i], 0) << i;
  EXPECT_FALSE(cycle::LastFaultyShot.Present);
  // The robot telegram, then the open-MK clear block to block 10.
  EXPECT_EQ(Sends(26), 1);
  ASSERT_EQ(Sends(14), 1);
  for (const PlcTelegram& t : plant->plc.Telegrams())
    if (t.data.size() == 14) {
      EXPECT_EQ(t.data, std::vector<uint8_t>(14, 0));
    }
  // Counted once as good; the preset counter ran down.
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 0u);
  EXPECT_EQ(services::PresetCounters[1], 2499);
  // The cycle stored: the end-of-cycle telegram went out and the day log holds the record.
  EXPECT_EQ(Sends(64), 1);
  EXPECT_EQ(ReadFile("LOG/20260302.LO5").size(), sizeof(cycle::ShotLogRecord));
}

// Mould 4 with a third shot on head 1: 0.5 s, after a pause of 0.5 s.
void AddThirdShot(services::MouldRecord& m) {
  m.Shot3 = m.Shot1;
  m.Shot3.SetShotTime = Real6(0.5);
  m.Shot3.SetShotWeight = Real6(0.075);
  m.PauseBeforeShot3 = Real6(0.5);
}

TEST_F(ShotCycleTest, AGoodThreeShotCycleOnBothHeads) {
  ChangeMould(4, AddThirdShot);
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}, ShotPlan{.head = 1}})}),
            0);
  sim::DosingMachine& m = plant->dosingMachine;
  EXPECT_EQ(m.Head(1).Openings(), 2);
  EXPECT_EQ(m.Head(2).Openings(), 1);
  // Shot 1: 1.0 s at 150 g/s; shot 2: 0.8 s at 200 g/s; shot 3: 0.5 s at 150 g/s.
  const double times[] = {1.0, 0.8, 0.5};
  const double weights[] = {0.15, 0.16, 0.075};
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(testsupport::Copy(Record(shot).MouldNumber), 4);
    EXPECT_EQ(Record(shot).StatusByte & 0x0F, shot);
    EXPECT_NEAR(Time(shot), times[shot - 1], 0.02);
    EXPECT_NEAR(Weight(shot), weights[shot - 1], 0.008);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(shot).AlarmSet[i], 0);
  }
  // The pause before shot 3 is counted from the close of shot 2.
  const int64_t pause = m.Head(1).LastOpenedAt() - m.Head(2).LastClosedAt();
  EXPECT_GE(pause, 500 * kNsPerMs);
  EXPECT_LT(pause, 530 * kNsPerMs);
  // A mould of joined parts counts its cycle once.
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 0u);
}

TEST_F(ShotCycleTest, TheMachineLeavesShotTwoOutWithThePlcFlags) {
  CyclePlan c = At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}});
  c.flags = 2;
  EXPECT_EQ(RunCollector({c}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  EXPECT_NEAR(Time(1), 1.0, 0.02);
  EXPECT_EQ(testsupport::Copy(Record(2).MouldNumber), 0);  // never built
}

TEST_F(ShotCycleTest, AHeadThatDoesNotOpenIsAlarm48AndAFaultyShot) {
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .openingDelayNs = sim::kNever}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 0);
  EXPECT_EQ(Record(1).MouldNumber, 1);
  EXPECT_TRUE(HasAlarm(Record(1), 48));
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
}

TEST_F(ShotCycleTest, AShotEndedEarlyByTheMachineIsTooShort) {
  EXPECT_EQ(
      RunCollector({At(
          1, {ShotPlan{.head = 1, .earlyStopAfterNs = 500 * kNsPerMs, .endedByEarlyStop = true}})}),
      0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  // The head stops at the first closing pass that sees the early stop.
  EXPECT_GT(Time(1), 0.5);
  EXPECT_LT(Time(1), 0.65);
  EXPECT_TRUE(HasAlarm(Record(1), 42));
  ASSERT_TRUE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(cycle::LastFaultyShot.Codes[0], 42);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
}

TEST_F(ShotCycleTest, AfterAnEarlyStopTheHeadGoesOnWithTheRestOfItsTime) {
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .earlyStopAfterNs = 500 * kNsPerMs}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 2);
  EXPECT_NEAR(Time(1), 2.0, 0.06);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(1).AlarmSet[i], 0);
  EXPECT_FALSE(cycle::LastFaultyShot.Present);
}

TEST_F(ShotCycleTest, AFlowOutOfItsAlarmBandEndsTheShot) {
  // 30 % above the set flows, against an alarm tolerance of 10 %.
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .flowGain = 1.3}})}), 0);
  EXPECT_TRUE(HasAlarm(Record(1), 1));
  EXPECT_TRUE(HasAlarm(Record(1), 3));
  EXPECT_LT(Time(1), 1.0);  // given up after the configured passes
  ASSERT_TRUE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
}

TEST_F(ShotCycleTest, AWeightAboveItsWarningBandIsLoggedAsAWarning) {
  // 4 % above the set flows: the weight leaves its 3 % warning band, not its 5 % alarm band.
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .flowGain = 1.04}})}), 0);
  EXPECT_NE(Record(1).LoggedWarningSet & cycle::WarningBit(52), 0u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(1).AlarmSet[i], 0);
  EXPECT_FALSE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 0u);
}

TEST_F(ShotCycleTest, APauseEndedByThePlcLastsUntilItsFurtherSignal) {
  ChangeConfig([](services::ConfigRecordType& c) { c.PauseBeforeNextShot = 1; });
  EXPECT_EQ(RunCollector({At(
                4, {ShotPlan{.head = 1}, ShotPlan{.head = 2, .furtherAfterNs = 3000 * kNsPerMs}})}),
            0);
  sim::DosingMachine& m = plant->dosingMachine;
  EXPECT_EQ(m.Head(2).Openings(), 1);
  // Not the mould's 1.0 s pause: the head opens at the first pause pass after the signal.
  const int64_t pause = m.Head(2).LastOpenedAt() - m.Head(1).LastClosedAt();
  EXPECT_GE(pause, 3000 * kNsPerMs);
  EXPECT_LT(pause, 3300 * kNsPerMs);
  EXPECT_NEAR(Time(2), 0.8, 0.02);
}

TEST_F(ShotCycleTest, ARunDownPresetCounterStopsShotTwoOfSeparateParts) {
  ChangeMould(4, [](services::MouldRecord& m) { m.SeparateParts = 1; });
  services::ReadPresetFile();
  services::PresetCounters[4] = 1;
  services::WritePresetFile();
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  EXPECT_EQ(services::PresetCounters[4], 0);
  // Shot 2's record is an alarm record, and the shot made went into the consumption.
  EXPECT_TRUE(HasAlarm(Record(2), 45));
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
}

TEST_F(ShotCycleTest, AClearBlockThePlcDoesNotTakeIsSystemError12AndNoShot) {
  CyclePlan c = At(1, {ShotPlan{.head = 1}});
  c.plcFault = sim::PlcFault::Silence;
  c.plcFaultFirst = 3;  // the position fetch and the robot telegram go through
  EXPECT_EQ(RunCollector({c}, 14), -1);
  EXPECT_TRUE(testsupport::ScreenContains("SystemError No. 12"));
  EXPECT_EQ(Sends(26), 1);
  EXPECT_EQ(Sends(14), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 0);
}

TEST_F(ShotCycleTest, APauseGivenUpStillConsumesTheShotMade) {
  // Mould 4: shot 1 closes about 1.5 s after the strobe, then 1.0 s of pause; measuring
  // stops in the middle of it.
  const auto measuringOff = [](sim::Plant& p) {
    p.dosingMachine.At(p.dosingMachine.Now() + kFirstStrobeNs + 2000 * kNsPerMs,
                       [&p] { p.dosingMachine.SetMeasuringAllowed(false); });
  };
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}})}, 20, measuringOff), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  EXPECT_NEAR(Time(1), 1.0, 0.02);
  // Shot 1's components (100 and 50 g/s for 1.0 s) are in the consumption.
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_NEAR(static_cast<double>(services::ConsumptionRecord->TotalWeight[1]), 0.1, 0.005);
  EXPECT_NEAR(static_cast<double>(services::ConsumptionRecord->TotalWeight[2]), 0.05, 0.003);
}

}  // namespace
