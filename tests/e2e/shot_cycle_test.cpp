// Shots end to end: trovald's main block on virtual time against the simulated plant's
// cycle sequence, from the strobe through the shots to the end of the cycle. What the
// operator and the plant would check: the shot records built, the heads the machine saw
// open, the telegrams the PLC took, the counters, the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/error_buffer_unit.h"
#include "cycle/event_journal.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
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
    const uint8_t file = static_cast<uint8_t>(mould / services::kMouldsPerFile);
    services::ReadMouldFile(file);
    change(services::MouldPageBuffer->Moulds[mould % services::kMouldsPerFile]);
    services::WriteMouldFile(file);
  }
  // Runs trovald through the cycles and ends it with the quit keys; its exit code. The
  // plant's outputs are logged.
  int RunCollector(std::vector<CyclePlan> cycles, int seconds = 45,
                   const std::function<void(sim::Plant&)>& before = {}) {
    return CollectorRunTest::RunCollector(
        "+" + std::to_string(seconds) + "s x q Enter", std::move(cycles), kFirstStrobeNs,
        [this, &before](sim::Plant& p) {
          outputs = std::make_unique<testsupport::OutputLog>(p.dosingMachine);
          if (before) before(p);
        });
  }
  // When flow-counter output n (I/O card 1 output n) went on or off.
  std::vector<int64_t> FlowOutput(int n, bool on) const { return outputs->Switched(false, n, on); }
  std::vector<int64_t> IoOutput(int n, bool on) const { return outputs->Switched(true, n, on); }
  int64_t Opened(int head) { return plant->dosingMachine.Head(head).LastOpenedAt(); }
  // The first of the times after t; -1 when none.
  static int64_t FirstAfter(const std::vector<int64_t>& times, int64_t t) {
    for (int64_t each : times)
      if (each > t) return each;
    return -1;
  }
  int64_t Closed(int head) { return plant->dosingMachine.Head(head).LastClosedAt(); }
  static CyclePlan At(uint16_t position, std::vector<ShotPlan> shots) {
    return CycleAt(position, std::move(shots), 120'000 * kNsPerMs);
  }
  static void SetPresetCounter(uint16_t mould, uint16_t count) {
    services::ReadPresetFile();
    services::PresetCounters[mould] = count;
    services::WritePresetFile();
  }
  // The consumption record and the preset counters as the collector left them on disk.
  static const services::ConsumptionRecordType& ConsumptionOnDisk() {
    services::ReadConsumptionFile();
    services::ReadPresetFile();
    return *services::ConsumptionRecord;
  }
  static double Kg(const Real6& weight) { return static_cast<double>(weight); }
  // The control-log files of a run, removed before the next, so that its first file is 1.
  void RemoveControlLogs() {
    for (const auto& file : std::filesystem::directory_iterator(workDir() / "CTRLLOG"))
      std::filesystem::remove(file.path());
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
  // The times of the sends of that many bytes.
  std::vector<int64_t> SendTimes(int bytes) {
    std::vector<int64_t> times;
    for (const PlcTelegram& t : plant->plc.Telegrams())
      if (t.kind == PlcTelegram::Kind::Send && static_cast<int>(t.data.size()) == bytes)
        times.push_back(t.time);
    return times;
  }

  std::unique_ptr<testsupport::OutputLog> outputs;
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
  // The outputs after the strobe: ready (flow-counter output 6) from the cycle start until
  // the strobe is released, before the head opens; output 3 of I/O card 1 on for the shot;
  // the colour output 4 (component 3 sets 10 g/s) on from the cycle start; the cycle's
  // output 1 and output 4 off as the shot is done, not only after the control log has
  // sampled on.
  const int64_t strobe = plant->sequencer.LastStrobeAt();
  const int64_t readyOn = FirstAfter(FlowOutput(6, true), strobe);
  ASSERT_GT(readyOn, 0);
  const int64_t readyOff = FirstAfter(FlowOutput(6, false), readyOn);
  EXPECT_GT(readyOff, strobe + 200 * kNsPerMs);
  EXPECT_LT(readyOff, Opened(1));
  const int64_t output3 = FirstAfter(IoOutput(3, true), strobe);
  EXPECT_GT(output3, 0);
  EXPECT_LT(output3, Opened(1));
  const int64_t colourOn = FirstAfter(FlowOutput(4, true), strobe);
  EXPECT_GT(colourOn, 0);
  EXPECT_LT(colourOn, Opened(1));
  for (const int64_t off :
       {FirstAfter(IoOutput(1, false), Opened(1)), FirstAfter(FlowOutput(4, false), Opened(1))}) {
    EXPECT_GT(off, Closed(1));
    EXPECT_LT(off, Closed(1) + 200 * kNsPerMs);
  }
}

// Mould 4 with a third shot on head 1 after a pause of 0.5 s: 0.5 s at flows of its own,
// with colour (component 3); the pause before shot 2 switches flow-counter output 2.
void AddThirdShot(services::MouldRecord& m) {
  m.Shot3 = m.Shot1;
  m.Shot3.SetShotTime = Real6(0.5);
  m.Shot3.SetShotWeight = Real6(0.05);
  m.Shot3.SetFlow[1] = Real6(60);
  m.Shot3.SetFlow[2] = Real6(30);
  m.Shot3.SetFlow[3] = Real6(10);
  m.PauseBeforeShot3 = Real6(0.5);
  m.PauseOutputShot2 = 1;
}

TEST_F(ShotCycleTest, AGoodThreeShotCycleOnBothHeads) {
  ChangeMould(4, AddThirdShot);
  // Shot 1 4 % heavy: a weight warning for it alone.
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1, .flowGain = 1.04}, ShotPlan{.head = 2},
                                 ShotPlan{.head = 1}})}),
            0);
  sim::DosingMachine& m = plant->dosingMachine;
  EXPECT_EQ(m.Head(1).Openings(), 2);
  EXPECT_EQ(m.Head(2).Openings(), 1);
  // Shot 1: 1.0 s at 150 g/s (and 4 %); shot 2: 0.8 s at 200 g/s; shot 3: 0.5 s at 100 g/s.
  const double times[] = {1.0, 0.8, 0.5};
  const double weights[] = {0.156, 0.16, 0.05};
  const uint32_t warnings[] = {cycle::WarningBit(52), 0, 0};
  for (int shot = 1; shot <= 3; ++shot) {
    SCOPED_TRACE(shot);
    EXPECT_EQ(testsupport::Copy(Record(shot).MouldNumber), 4);
    EXPECT_EQ(Record(shot).StatusByte & 0x0F, shot);
    EXPECT_NEAR(Time(shot), times[shot - 1], 0.02);
    EXPECT_NEAR(Weight(shot), weights[shot - 1], 0.003);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(shot).AlarmSet[i], 0);
    EXPECT_EQ(testsupport::Copy(Record(shot).LoggedWarningSet), warnings[shot - 1]);
  }
  // Output 2 on for the 1.0 s pause before shot 2 only, off before the head starts; the
  // colour output 4 on for the pause before shot 3, which doses it.
  const int64_t strobe = plant->sequencer.LastStrobeAt();
  const int64_t pauseOn = FirstAfter(FlowOutput(2, true), strobe);
  EXPECT_GT(pauseOn, m.Head(2).LastOpenedAt() - 1100 * kNsPerMs);
  const int64_t pauseOff = FirstAfter(FlowOutput(2, false), pauseOn);
  EXPECT_GT(pauseOff, 0);
  EXPECT_LT(pauseOff, m.Head(2).LastOpenedAt());
  EXPECT_EQ(FirstAfter(FlowOutput(2, true), pauseOn), -1);
  const int64_t colourOn = FirstAfter(FlowOutput(4, true), strobe);
  EXPECT_GT(colourOn, m.Head(2).LastClosedAt());
  EXPECT_LT(colourOn, m.Head(1).LastOpenedAt());
  // The pause before shot 3 is counted from the close of shot 2.
  const int64_t pause = m.Head(1).LastOpenedAt() - m.Head(2).LastClosedAt();
  EXPECT_GE(pause, 500 * kNsPerMs);
  EXPECT_LT(pause, 530 * kNsPerMs);
  // A mould of joined parts counts its cycle once.
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 0u);
}

TEST_F(ShotCycleTest, ShotsLeftOutByThePlcFlagsOrTooShortAreNotMade) {
  // Mould 4 with three shots (heads 1, 2, 1); the machine asks for all of them.
  struct Case {
    const char* what;
    uint16_t flags;
    double shot2Time;
    int shots;  // made
  };
  const Case cases[] = {
      {"no shot 2", 2, 0.8, 1},
      {"no shot 3", 4, 0.8, 2},
      {"shot 2 of 0.02 s", 0, 0.02, 1},
  };
  for (const Case& e : cases) {
    SCOPED_TRACE(e.what);
    ChangeMould(4, [&](services::MouldRecord& m) {
      AddThirdShot(m);
      m.Shot2.SetShotTime = Real6(e.shot2Time);
    });
    CyclePlan c = At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}, ShotPlan{.head = 1}});
    c.flags = e.flags;
    EXPECT_EQ(RunCollector({c}), 0);
    EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
    EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), e.shots - 1);
    EXPECT_NEAR(Time(1), 1.0, 0.02);
    for (int shot = 2; shot <= 3; ++shot)
      EXPECT_EQ(testsupport::Copy(Record(shot).MouldNumber), shot <= e.shots ? 4 : 0)
          << shot;  // 0: never built
  }
}

TEST_F(ShotCycleTest, AHeadThatDoesNotOpenIsAlarm48AndAFaultyShot) {
  // After a good cycle; the head then never opens.
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1}}),
                          At(1, {ShotPlan{.head = 1, .openingDelayNs = sim::kNever}})},
                         165),
            0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  EXPECT_EQ(Record(1).MouldNumber, 1);
  EXPECT_TRUE(HasAlarm(Record(1), 48));
  // The time read when the waiting ended (the head never opened), not the last shot's.
  EXPECT_EQ(Record(1).Actual.ShotTime, Real6(0));
  EXPECT_EQ(Record(1).Actual.ShotWeight, Real6(0));
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
  // The collector waited the head's 2 s from the ready signal (the robot telegram just
  // before it) to the end of the cycle (its end-of-cycle telegram).
  const std::vector<int64_t> robot = SendTimes(26), end = SendTimes(64);
  ASSERT_EQ(robot.size(), 2u);
  ASSERT_EQ(end.size(), 2u);
  EXPECT_GT(end[1] - robot[1], 2000 * kNsPerMs);
  EXPECT_LT(end[1] - robot[1], 3000 * kNsPerMs);
}

TEST_F(ShotCycleTest, AShotEndedEarlyByTheMachineIsTooShort) {
  // Mould 1 on head 1 (alarm 42), mould 3 on head 2 (alarm 44).
  for (const int head : {1, 2}) {
    SCOPED_TRACE(head);
    const ShotPlan shot{.head = head, .earlyStopAfterNs = 500 * kNsPerMs, .endedByEarlyStop = true};
    EXPECT_EQ(RunCollector({At(head == 1 ? 1 : 3, {shot})}), 0);
    EXPECT_EQ(plant->dosingMachine.Head(head).Openings(), 1);
    // The head stops at the first closing pass that sees the early stop.
    EXPECT_GT(Time(1), 0.5);
    EXPECT_LT(Time(1), 0.65);
    const int code = head == 1 ? 42 : 44;
    EXPECT_TRUE(HasAlarm(Record(1), code));
    ASSERT_TRUE(cycle::LastFaultyShot.Present);
    EXPECT_EQ(cycle::LastFaultyShot.Codes[0], code);
    EXPECT_EQ(services::ConsumptionRecord->FaultyShots, static_cast<uint32_t>(head));
  }
}

TEST_F(ShotCycleTest, AfterAnEarlyStopTheHeadGoesOnWithTheRestOfItsTime) {
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .earlyStopAfterNs = 500 * kNsPerMs}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 2);
  EXPECT_NEAR(Time(1), 2.0, 0.002);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(1).AlarmSet[i], 0);
  EXPECT_FALSE(cycle::LastFaultyShot.Present);

  // A head that reports open 5 ms after its restart, and takes 30 ms to close, its timer
  // running on meanwhile: the rest is read once the head has closed (50 ms after the stop),
  // so the shot reports open for the 2.0 s of its timer and its last closing.
  const ShotPlan slow{
      .head = 1, .earlyStopAfterNs = 500 * kNsPerMs, .reopeningDelayNs = 5 * kNsPerMs};
  EXPECT_EQ(
      RunCollector({At(1, {slow})}, 45,
                   [](sim::Plant& p) { p.dosingMachine.Head(1).closingDelayNs = 30 * kNsPerMs; }),
      0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 2);
  EXPECT_NEAR(Time(1), 2.03, 0.002);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(Record(1).AlarmSet[i], 0);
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

TEST_F(ShotCycleTest, AWeightOutsideItsBandsIsAWarningOrAnAlarm) {
  // Flows of the shot off their set values: the weight against its 3 % warning and 5 %
  // alarm bands; 7 % low takes the flows out of their 5 % warning band too (warnings 2, 4
  // and 6 of the passes while the head is open).
  using cycle::WarningBit;
  struct Case {
    double gain;
    uint32_t warnings;
    std::vector<int> alarms;
  };
  const Case cases[] = {
      {1.04, WarningBit(52), {}},
      {0.96, WarningBit(47), {}},
      {0.93, WarningBit(47) | WarningBit(2) | WarningBit(4) | WarningBit(6), {47}},
  };
  // One run a case; the day log gathers their records.
  uint32_t faulty = 0;
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.gain);
    EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .flowGain = c.gain}})}), 0);
    const testsupport::DayLogFile log = TodaysDayLog();
    ASSERT_EQ(log.Records(), i + 1);
    EXPECT_EQ(log[i].Warnings(), c.warnings);
    EXPECT_EQ(log[i].Alarms(), c.alarms);
    EXPECT_EQ(cycle::LastFaultyShot.Present, !c.alarms.empty());
    if (!c.alarms.empty()) ++faulty;
    EXPECT_EQ(services::ConsumptionRecord->FaultyShots, faulty);
  }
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
  // Output 2 of I/O card 1 tells the PLC the collector waits: on from the close of shot 1
  // until the signal came.
  const int64_t waiting = FirstAfter(IoOutput(2, true), m.Head(1).LastClosedAt());
  EXPECT_GT(waiting, 0);
  EXPECT_LT(waiting, m.Head(1).LastClosedAt() + 200 * kNsPerMs);
  const int64_t further = FirstAfter(IoOutput(2, false), waiting);
  EXPECT_GT(further, m.Head(1).LastClosedAt() + 3000 * kNsPerMs);
  EXPECT_LT(further, m.Head(2).LastOpenedAt());
}

TEST_F(ShotCycleTest, ARunDownPresetCounterStopsShotTwoOfSeparateParts) {
  ChangeMould(4, [](services::MouldRecord& m) { m.SeparateParts = 1; });
  services::ReadPresetFile();
  services::PresetCounters[4] = 1;
  services::WritePresetFile();
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}})}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  EXPECT_EQ(services::PresetCounters[4], 0);
  // Shot 2's record is an alarm record, and the shot made went into the consumption as the
  // good shot it was: shot 1's components (100 and 50 g/s for 1.0 s), nothing faulty.
  EXPECT_TRUE(HasAlarm(Record(2), 45));
  const services::ConsumptionRecordType& c = ConsumptionOnDisk();
  EXPECT_EQ(c.GoodShots, 1u);
  EXPECT_EQ(c.FaultyShots, 0u);
  EXPECT_NEAR(Kg(c.TotalWeight[1]), 0.1, 0.005);
  EXPECT_NEAR(Kg(c.TotalWeight[2]), 0.05, 0.003);
  EXPECT_EQ(c.FaultyWeight[1], Real6(0));
  EXPECT_EQ(c.FaultyWeight[2], Real6(0));
}

TEST_F(ShotCycleTest, AClearBlockThePlcDoesNotTakeIsASystemErrorAndNoShot) {
  struct Case {
    uint8_t protocol;
    const char* error;
  };
  for (const Case& e : {Case{services::kProtocol3964R, "SystemError No. 12"},
                        Case{services::kProtocolSinecL1, "SystemError No. 8"}}) {
    SCOPED_TRACE(e.error);
    ChangeConfig([&](services::ConfigRecordType& c) { c.PlcProtocol = e.protocol; });
    CyclePlan c = At(1, {ShotPlan{.head = 1}});
    c.plcFault = sim::PlcFault::Silence;
    c.plcFaultFirst = 3;  // the position fetch and the robot telegram go through
    EXPECT_EQ(RunCollector({c}, 14), -1);
    EXPECT_TRUE(testsupport::ScreenContains(e.error));
    EXPECT_EQ(plant->plc.Telegrams().size(), 2u);
    EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 0);
  }
}

TEST_F(ShotCycleTest, ShotsUnderTheNoCountInputAreNeitherCountedNorConsumed) {
  // Two shots of separate parts, each counted on its own without the input, then a faulty
  // shot (flows 30 % high), all with the machine's no-count input held.
  ChangeMould(4, [](services::MouldRecord& m) { m.SeparateParts = 1; });
  SetPresetCounter(4, 100);
  EXPECT_EQ(
      RunCollector(
          {At(4, {ShotPlan{.head = 1, .noCount = true}, ShotPlan{.head = 2, .noCount = true}}),
           At(1, {ShotPlan{.head = 1, .flowGain = 1.3, .noCount = true}})},
          150),
      0);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 1);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 3u);
  EXPECT_EQ(log[1].Word(6), 4);
  EXPECT_TRUE(log[2].Alarm(1));
  const services::ConsumptionRecordType& c = ConsumptionOnDisk();
  EXPECT_EQ(c.GoodShots, 0u);
  EXPECT_EQ(c.FaultyShots, 0u);
  EXPECT_EQ(c.GoodShotsOfMould[4], 0);
  EXPECT_EQ(c.FaultyShotsOfMould[1], 0);
  for (int k = 1; k <= 6; ++k) {
    EXPECT_EQ(c.TotalWeight[k], Real6(0)) << k;
    EXPECT_EQ(c.FaultyWeight[k], Real6(0)) << k;
  }
  EXPECT_EQ(services::PresetCounters[4], 100);
  EXPECT_EQ(services::PresetCounters[1], 2500);
}

TEST_F(ShotCycleTest, AStopRequestWhileTheHeadIsOpenEndsTheShotAsFaulty) {
  // Bytes 18 to 25 of the PLC's position telegram go into the record of a stopped shot.
  const auto plcBytes = [](sim::Plant& p) {
    for (int i = 0; i < 8; ++i) p.plc.DataBlock(11)[2 + 18 + i] = static_cast<uint8_t>(0xA0 + i);
  };
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1, .stopRequestAfterNs = 500 * kNsPerMs}})}, 45,
                         plcBytes),
            0);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 1u);
  const testsupport::DayLogRecord r = log[0];
  EXPECT_GT(r.Time(testsupport::kActualValues), 0.5);
  EXPECT_LT(r.Time(testsupport::kActualValues), 0.7);
  // No alarm ended it; the PLC bytes make it an alarm record.
  EXPECT_TRUE(r.NoAlarm());
  for (int i = 0; i < 20; ++i) EXPECT_EQ(r.p[427 + i], i < 8 ? 0xA0 + i : 0) << i;
  // Counted when it started and again as faulty, with what it dosed (110 g/s of component 1).
  const services::ConsumptionRecordType& c = ConsumptionOnDisk();
  EXPECT_EQ(c.GoodShots, 1u);
  EXPECT_EQ(c.FaultyShots, 1u);
  EXPECT_EQ(c.FaultyShotsOfMould[1], 1);
  const double dosed = 0.11 * r.Time(testsupport::kActualValues);
  EXPECT_NEAR(Kg(c.TotalWeight[1]), dosed, 0.006);
  EXPECT_NEAR(Kg(c.FaultyWeight[1]), dosed, 0.006);
}

TEST_F(ShotCycleTest, AMachineThatDropsItsRequestAfterShotOneGetsNoShotTwo) {
  // Mould 4 has a shot 2 on head 2, but the machine asks for shot 1 only and takes its
  // request back as the head closes.
  CyclePlan c = At(4, {ShotPlan{.head = 1}});
  c.releaseAfterLastCloseNs = 0;
  EXPECT_EQ(RunCollector({c}), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  EXPECT_EQ(plant->dosingMachine.Head(2).Openings(), 0);
  EXPECT_NEAR(Time(1), 1.0, 0.02);
  EXPECT_EQ(TodaysDayLog().Records(), 1u);
  EXPECT_NEAR(Kg(ConsumptionOnDisk().TotalWeight[1]), 0.1, 0.005);
}

TEST_F(ShotCycleTest, AnAlarmHeldThroughTheWaitForMkOpenGivesTheShotUp) {
  // Component 1 at 40 degrees against its band of 20 to 30: alarm 13 in every pass. The
  // machine asks for the head only after several passes.
  CyclePlan c = At(1, {ShotPlan{.head = 1}});
  c.requestDelayNs = 3000 * kNsPerMs;
  EXPECT_EQ(RunCollector({c}, 45, [](sim::Plant& p) { p.dosingMachine.SetTemperature(1, 40); }), 0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 0);
  ASSERT_TRUE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(cycle::LastFaultyShot.Codes[0], 13);
  // No shot was made: nothing stored or counted.
  EXPECT_EQ(TodaysDayLog().Records(), 0u);
  EXPECT_EQ(ConsumptionOnDisk().GoodShots, 0u);
}

TEST_F(ShotCycleTest, ATotalAboveItsWarningBandIsWarnedInTheTotalRecord) {
  // Both shots 4 % above their set flows: each shot and the total leave their 3 % warning
  // bands, none its 5 % alarm band.
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1, .flowGain = 1.04},
                                 ShotPlan{.head = 2, .flowGain = 1.04}})}),
            0);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 3u);
  EXPECT_EQ(log[0].Warnings(), cycle::WarningBit(52));
  EXPECT_EQ(log[1].Warnings(), cycle::WarningBit(52));
  EXPECT_EQ(log[2].Shot(), 4);
  EXPECT_EQ(log[2].Warnings(), cycle::WarningBit(52) | cycle::WarningBit(58));
  for (std::size_t i = 0; i < 3; ++i) EXPECT_TRUE(log[i].NoAlarm()) << i;
}

TEST_F(ShotCycleTest, AHeadThatDoesNotReopenAfterAnEarlyStopIsAlarm48) {
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1,
                                          .earlyStopAfterNs = 500 * kNsPerMs,
                                          .reopeningDelayNs = sim::kNever}})}),
            0);
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 1u);
  EXPECT_EQ(log[0].Alarms(), std::vector<int>{48});
  ASSERT_TRUE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(cycle::LastFaultyShot.Codes[0], 48);
  // Counted when it started, not as faulty.
  EXPECT_EQ(services::ConsumptionRecord->GoodShots, 1u);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 0u);
}

TEST_F(ShotCycleTest, TheIdleAlarmCountsFromTheLastShotStart) {
  // Idle alarm after 10 s without a shot; the control log off, so that a cycle ends soon
  // after its shot. Shots start at about 10.3 s, 18.3 s and 40.3 s after 08:00.
  ChangeConfig([](services::ConfigRecordType& c) {
    c.IdleAlarmOn = 1;
    c.IdleAlarmSeconds = 10;
    c.ControlLogOn = 0;
  });
  std::vector<CyclePlan> cycles = {At(1, {ShotPlan{.head = 1}}), At(2, {ShotPlan{.head = 1}}),
                                   At(1, {ShotPlan{.head = 1}})};
  cycles[0].periodNs = 8000 * kNsPerMs;
  cycles[1].periodNs = 22000 * kNsPerMs;
  EXPECT_EQ(RunCollector(cycles, 45), 0);
  // The journal's idle alarms (51) and first shots after one (62), with their seconds after
  // 08:00: the start-up counts as an alarm raised, so the first shot answers it; the second
  // shot comes within the time; the alarm 10 s after the second shot's start, answered by
  // the third.
  const std::string journal = ReadFile("EVENTLOG.DAT");
  std::vector<std::pair<int, double>> events;
  for (std::size_t at = sizeof(cycle::JournalHeader);
       at + sizeof(cycle::JournalEntry) <= journal.size(); at += sizeof(cycle::JournalEntry)) {
    cycle::JournalEntry e;
    std::memcpy(&e, journal.data() + at, sizeof e);
    if (e.Number == cycle::kEventIdleAlarm || e.Number == cycle::kEventFirstShotAfterIdleAlarm)
      events.emplace_back(e.Number, e.Milliseconds / 1000.0 - 8 * 3600);
  }
  const std::vector<std::pair<int, double>> expected = {{62, 10.3}, {51, 28.3}, {62, 40.3}};
  ASSERT_EQ(events.size(), expected.size());
  for (std::size_t i = 0; i < events.size(); ++i) {
    EXPECT_EQ(events[i].first, expected[i].first) << i;
    EXPECT_NEAR(events[i].second, expected[i].second, 0.5) << i;
  }
}

TEST_F(ShotCycleTest, AWaitForMkOpenGivenUpStoresNoShot) {
  // The machine asks for the head only 3 s after the strobe; 1.5 s after the strobe it takes
  // back its measuring-allowed input, or it asks the collector to stop. The cycle is given
  // up without a record; the control log of the wait is written when measuring ended.
  struct Case {
    const char* what;
    std::function<void(sim::DosingMachine&)> change;
    bool controlLog;
  };
  const Case cases[] = {
      {"measuring ends", [](sim::DosingMachine& m) { m.SetMeasuringAllowed(false); }, true},
      {"stop request", [](sim::DosingMachine& m) { m.SetFlowCardInput(1, 6, true); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CyclePlan plan = At(1, {ShotPlan{.head = 1}});
    plan.requestDelayNs = 3000 * kNsPerMs;
    EXPECT_EQ(RunCollector({plan}, 20,
                           [&c](sim::Plant& p) {
                             sim::DosingMachine& m = p.dosingMachine;
                             m.At(m.Now() + kFirstStrobeNs + 1500 * kNsPerMs,
                                  [&m, &c] { c.change(m); });
                             m.At(m.Now() + kFirstStrobeNs + 1700 * kNsPerMs,
                                  [&m] { m.SetFlowCardInput(1, 6, false); });
                           }),
              0);
    EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 0);
    EXPECT_EQ(TodaysDayLog().Records(), 0u);
    EXPECT_EQ(services::ConsumptionRecord->GoodShots, 0u);
    EXPECT_EQ(FileExists("CTRLLOG/1.CTL"), c.controlLog);
    if (c.controlLog) {
      // The samples of the wait, every 110 ms or so for 1.5 s.
      const std::string log = ReadFile("CTRLLOG/1.CTL");
      int32_t count;
      std::memcpy(&count, log.data() + 68, 4);
      EXPECT_GE(count, 8);
      RemoveControlLogs();
    }
  }
}

TEST_F(ShotCycleTest, TheWarningsOfTheWaitForMkOpenGoWithItsShot) {
  // Component 1 flows 7 % high while the head is closed (the plant recirculates it): flow
  // warning 1 in every pass of the wait, none while the head is open at its set flows.
  // Mould 255 (mould 1's set values, at position 255) is not supervised in the wait; a cycle
  // given up in its wait (the machine asks for no shot and brings the next strobe) leaves
  // nothing to the next cycle's shot.
  services::MouldRecord mould1;
  ChangeMould(1, [&](services::MouldRecord& m) { mould1 = m; });
  ChangeMould(255, [&](services::MouldRecord& m) {
    m = mould1;
    m.PositionNumber = 0;  // position 255 is always mould 255's
  });
  std::vector<CyclePlan> cycles = {At(1, {ShotPlan{.head = 1}}), At(255, {ShotPlan{.head = 1}}),
                                   At(1, {}), At(1, {ShotPlan{.head = 1}})};
  for (CyclePlan& c : cycles) c.periodNs = 60'000 * kNsPerMs;
  cycles[2].periodNs = 5000 * kNsPerMs;
  const auto highWhileClosed = [](sim::Plant& p) {
    sim::DosingMachine& m = p.dosingMachine;
    const int64_t start = m.Now() + kFirstStrobeNs;
    for (const int64_t strobe : {int64_t(0), 60'000 * kNsPerMs, 120'000 * kNsPerMs})
      m.At(start + strobe - 3000 * kNsPerMs, [&m] { m.SetFlowResponse(1, 1.07, 0); });
    m.At(start + 123'000 * kNsPerMs, [&m] { m.SetFlowResponse(1, 1.0, 0); });
  };
  EXPECT_EQ(RunCollector(cycles, 140, highWhileClosed), 0);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 3u);
  EXPECT_EQ(log[0].Word(6), 1);
  EXPECT_EQ(log[0].Warnings(), cycle::WarningBit(1));
  EXPECT_EQ(log[1].Word(6), 255);
  EXPECT_EQ(log[1].Warnings(), 0u);
  EXPECT_EQ(log[2].Word(6), 1);
  EXPECT_EQ(log[2].Warnings(), 0u);
}

TEST_F(ShotCycleTest, AFlowWarningWhileTheHeadIsOpenStaysWithTheShot) {
  // Component 1 flows 7 % high for half a second in the middle of the 2 s shot (the head
  // opens about 0.4 s after the strobe): flow warning 1 in those passes alone, not in the
  // last one before the head closes.
  const auto midShot = [](sim::Plant& p) {
    sim::DosingMachine& m = p.dosingMachine;
    const int64_t strobe = m.Now() + kFirstStrobeNs;
    m.At(strobe + 1000 * kNsPerMs, [&m] { m.SetFlowResponse(1, 1.07, 0); });
    m.At(strobe + 1500 * kNsPerMs, [&m] { m.SetFlowResponse(1, 1.0, 0); });
  };
  EXPECT_EQ(RunCollector({At(1, {ShotPlan{.head = 1}})}, 45, midShot), 0);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 1u);
  EXPECT_EQ(log[0].Warnings(), cycle::WarningBit(1));
  EXPECT_TRUE(log[0].NoAlarm());
}

TEST_F(ShotCycleTest, RegulationInTheWaitAndOfTheShootingHeadAsConfigured) {
  // Regulation allowed on head 1 (card 1 input 5); component 1 gives 5 % less than its set
  // flow while the head is closed, the whole head 2 % less while it is open. The wait for MK
  // open (2 s here) regulates every head; while the head is open, the shooting head is
  // regulated only when the configuration says so. The control log's samples show the set
  // flow put out for component 1 (the word at 48).
  for (const uint8_t shootingHead : {0, 1}) {
    SCOPED_TRACE(int(shootingHead));
    ChangeConfig([&](services::ConfigRecordType& c) { c.RegulateWhileHeadCloses = shootingHead; });
    CyclePlan plan = At(1, {ShotPlan{.head = 1, .flowGain = 0.98}});
    plan.requestDelayNs = 2000 * kNsPerMs;
    EXPECT_EQ(RunCollector({plan}, 45,
                           [](sim::Plant& p) {
                             p.dosingMachine.SetHeadInput5(1, true);
                             p.dosingMachine.SetFlowResponse(1, 0.95, 0);
                           }),
              0);
    const std::string log = ReadFile("CTRLLOG/1.CTL");
    ASSERT_EQ(log.size(), 301u * 72);
    std::vector<int> waiting, open;
    for (int i = 1; i <= 300; ++i) {
      const testsupport::DayLogRecord sample{reinterpret_cast<const uint8_t*>(log.data()) + 72 * i};
      if (sample.Long(60) == 0) break;
      const bool headOpen = !(sample.p[66] & 0x01);
      if (headOpen) open.push_back(sample.Word(48));
      if (!headOpen && open.empty()) waiting.push_back(sample.Word(48));
    }
    ASSERT_GE(waiting.size(), 5u);
    ASSERT_GE(open.size(), 5u);
    EXPECT_GT(waiting.back(), waiting.front());
    EXPECT_EQ(std::adjacent_find(open.begin(), open.end(), std::not_equal_to<>()) == open.end(),
              shootingHead == 0);
    RemoveControlLogs();
  }
}

TEST_F(ShotCycleTest, AHeadDoneWithItsShotsIsNoLongerRegulated) {
  // Mould 4 with three shots (heads 1, 2, 1) and regulation allowed on both heads. Once
  // head 2 has made shot 2, component 4 gives 5 % less: head 2 is done, so its set flow (the
  // word at 54 of the control log's samples) stays through the pause before shot 3 and shot
  // 3 itself.
  ChangeMould(4, AddThirdShot);
  const auto regulated = [](sim::Plant& p) {
    sim::DosingMachine& m = p.dosingMachine;
    m.SetHeadInput5(1, true);
    m.SetHeadInput5(2, true);
    auto closed = m.onHeadClosed;
    m.onHeadClosed = [&m, closed](int head, int64_t t) {
      if (closed) closed(head, t);
      if (head == 2) m.SetFlowResponse(4, 0.95, 0);
    };
  };
  EXPECT_EQ(RunCollector({At(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}, ShotPlan{.head = 1}})},
                         45, regulated),
            0);
  ASSERT_EQ(plant->dosingMachine.Head(1).Openings(), 2);
  const std::string log = ReadFile("CTRLLOG/1.CTL");
  ASSERT_EQ(log.size(), 301u * 72);
  // The samples from head 2's close to head 1's second close: I/O card 2's open bit went
  // from active to inactive, then I/O card 1's went active and inactive again.
  std::vector<int> dac4;
  int phase = 0;  // 0 before head 2 opened, 1 head 2 open, 2 after it, 3 head 1 open again
  for (int i = 1; i <= 300 && phase < 4; ++i) {
    const testsupport::DayLogRecord sample{reinterpret_cast<const uint8_t*>(log.data()) + 72 * i};
    const bool head1Open = !(sample.p[66] & 0x01), head2Open = !(sample.p[67] & 0x01);
    if ((phase == 0 && head2Open) || (phase == 1 && !head2Open) || (phase == 2 && head1Open) ||
        (phase == 3 && !head1Open))
      ++phase;
    if (phase == 2 || phase == 3) dac4.push_back(sample.Word(54));
  }
  ASSERT_GE(dac4.size(), 5u);
  EXPECT_TRUE(std::adjacent_find(dac4.begin(), dac4.end(), std::not_equal_to<>()) == dac4.end());
}

TEST_F(ShotCycleTest, AnUnsupervisedShotIsStillEndedWhenItsTimeRunsOver) {
  // Without the supervision input the shot is not judged, except when its time goes above
  // its maximum: a timer correction of 0.25 s against a tolerance of 0.2 s.
  services::ReadSystemFile();
  services::SystemRecord.HeadTimerCorrection[1] = Real6(0.25);
  services::WriteSystemFile();
  CyclePlan plan = At(1, {ShotPlan{.head = 1}});
  plan.supervised = false;
  EXPECT_EQ(RunCollector({plan}), 0);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 1u);
  EXPECT_EQ(log[0].Alarms(), std::vector<int>{41});
  EXPECT_GT(log[0].Time(testsupport::kActualValues), 2.2);
  EXPECT_LT(log[0].Time(testsupport::kActualValues), 2.25);
  EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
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
