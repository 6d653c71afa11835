// Shots end to end: trovald's main block on virtual time against the simulated plant's
// cycle sequence, from the strobe through the shots to the end of the cycle. What the
// operator and the plant would check: the shot records built, the heads the machine saw
// open, the telegrams the PLC took, the counters, the screen.
#include <gtest/gtest.h>

#include <cstring>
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
    EXPECT_EQ(Record(shot).MouldNumber, 4);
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
  EXPECT_EQ(Record(2).MouldNumber, 0);  // never built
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
                                          .reopensAfterEarlyStop = false}})}),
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
