// Ten mould cycles in a row end to end, as a shift would run them: one-shot and three-shot
// moulds, a faulty shot, and a PLC that misses one end-of-cycle exchange; over
// 3964R and over SINEC L1. What the plant's office would check afterwards: the day log
// record by record and field by field, the control-log files, the preset counters and the
// consumption file on disk, and the printer stream of print mode "After closing MK".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "cycle/collector_main.h"
#include "platform/kit/datetime.h"
#include "platform/pascal/real6.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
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
// A cycle with the control log on samples on after its last shot until the log's buffer is
// full (about half a minute while measuring stays allowed).
constexpr int64_t kPeriodNs = 60000 * kNsPerMs;
constexpr std::size_t kSampleBytes = 72;
constexpr int kMissedCycle = 6;  // its end-of-cycle exchange gets no answer

// A day-log record or a control-log sample, as its bytes lie in the file.
using RecordBytes = testsupport::DayLogRecord;

class CycleEndScenarioTest : public testsupport::CollectorRunTest {
 protected:
  void SetUp() override {
    CollectorRunTest::SetUp();
    // Mould 4 with a third shot on head 1: 0.5 s, after a pause of 0.5 s.
    if (!services::TakeMouldPageBuffer()) FAIL();
    services::ReadMouldFile(0);
    services::MouldRecord& m = services::MouldPageBuffer->Moulds[4];
    m.Shot3 = m.Shot1;
    m.Shot3.SetShotTime = Real6(0.5);
    m.Shot3.SetShotWeight = Real6(0.075);
    m.PauseBeforeShot3 = Real6(0.5);
    services::WriteMouldFile(0);
  }
  void UseProtocol(uint8_t protocol) {
    services::ReadConfigFile();
    services::ConfigRecord.PlcProtocol = protocol;
    services::WriteConfigFile();
  }
  static CyclePlan At(uint16_t position, std::vector<ShotPlan> shots) {
    return CycleAt(position, std::move(shots), kPeriodNs);
  }
  // The shift: moulds 1, 4 (three shots), 2, 1 with flows 30 % high, 3 (head 2),
  // 1 whose end-of-cycle exchange fails all five attempts, 4, 2, 1, 4.
  static std::vector<CyclePlan> Shift() {
    const std::vector<ShotPlan> three = {ShotPlan{.head = 1}, ShotPlan{.head = 2},
                                         ShotPlan{.head = 1}};
    std::vector<CyclePlan> c = {
        At(1, {ShotPlan{.head = 1}}),
        At(4, three),
        At(2, {ShotPlan{.head = 1}}),
        At(1, {ShotPlan{.head = 1, .flowGain = 1.3}}),
        At(3, {ShotPlan{.head = 2}}),
        At(1, {ShotPlan{.head = 1}}),
        At(4, three),
        At(2, {ShotPlan{.head = 1}}),
        At(1, {ShotPlan{.head = 1}}),
        At(4, three),
    };
    // Position, robot telegram and open-MK clear block go through; the fourth exchange is
    // the end of the cycle.
    CyclePlan& missed = c[kMissedCycle - 1];
    missed.plcFault = sim::PlcFault::Silence;
    missed.plcFaultFirst = 4;
    missed.plcFaultCount = 5;
    return c;
  }
  // Runs the shift; the system error of the missed exchange is answered with the Esc typed
  // while that cycle's control log samples on, and the setup menu it opens is left with Esc.
  void RunShift() {
    const int64_t answer = (kFirstStrobeNs + (kMissedCycle - 1) * kPeriodNs) / kNsPerMs + 10000;
    const int64_t quit = (kFirstStrobeNs + 10 * kPeriodNs) / kNsPerMs - answer;
    ASSERT_EQ(RunCollector("+" + std::to_string(answer) + "ms Esc +10ms Esc +" +
                               std::to_string(quit - 10) + "ms x q Enter",
                           Shift(), kFirstStrobeNs),
              0)
        << testsupport::ScreenDump();
  }

  // Control-log file n of the shift, sample by sample (72 bytes each: six flows, six
  // pressures, six set-flow outputs, the time of day in ms at 60, the input bytes of the
  // flow-counter cards at 64 and 65 and of the I/O cards at 66 and 67, a longint at 68):
  // sample 0 holds the count of samples taken, sample 1 the cycle's mould; the samples
  // taken are in time order and the ones beyond the count empty; the shot itself is in it
  // (a sample with the open signal of the mould's head, bit 0 of its I/O card byte, active).
  void CheckControlLog(int n, int mould, bool sampledOn) {
    SCOPED_TRACE("control log " + std::to_string(n));
    const std::string file = ReadFile("CTRLLOG/" + std::to_string(n) + ".CTL");
    ASSERT_EQ(file.size(), 301u * kSampleBytes);
    const auto sample = [&](int i) {
      return RecordBytes{reinterpret_cast<const uint8_t*>(file.data()) + i * kSampleBytes};
    };
    // A cycle that made its shots samples on until the buffer is full; one given up
    // earlier holds what it sampled so far.
    const int32_t count = sample(0).Long(68);
    if (sampledOn) {
      EXPECT_EQ(count, 300);
    } else {
      EXPECT_GE(count, 3);
      EXPECT_LT(count, 300);
    }
    EXPECT_EQ(sample(1).Long(68), mould);
    EXPECT_GT(sample(2).Long(68), 0);  // the mould's good shots
    const int ioByte = mould == 3 ? 67 : 66;
    bool headOpen = false;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        EXPECT_GT(sample(i).Long(60), sample(i - 1).Long(60)) << i;
      }
      if (!(sample(i).p[ioByte] & 0x01)) headOpen = true;
      if (i >= 3) {
        EXPECT_EQ(sample(i).Long(68), 0) << i;
      }
    }
    EXPECT_TRUE(headOpen);
    for (int i = count; i <= 300; ++i) {
      const uint8_t* p = sample(i).p;
      EXPECT_TRUE(std::all_of(p, p + kSampleBytes, [](uint8_t b) { return b == 0; })) << i;
    }
  }

  // The checks both protocols share.
  void CheckShift() {
    const testsupport::DayLogFile log = TodaysDayLog();
    // Records per cycle: 1, 3 + total, 1, 1, 1, 1, 3 + total, 1, 1, 3 + total.
    const std::vector<int> moulds = {1, 4, 4, 4, 4, 2, 1, 3, 1, 4, 4, 4, 4, 2, 1, 4, 4, 4, 4};
    const std::vector<int> status = {1, 1, 2, 3, 4, 1, 1, 1, 1, 1, 2, 3, 4, 1, 1, 1, 2, 3, 4};
    ASSERT_TRUE(log.Whole());
    ASSERT_EQ(log.Records(), moulds.size());
    const auto record = [&](std::size_t i) { return log[i]; };
    for (std::size_t i = 0; i < moulds.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(record(i).Word(6), moulds[i]);
      EXPECT_EQ(record(i).Word(8), moulds[i]);  // the position of a sample mould is its number
      EXPECT_EQ(record(i).p[518] & 0x0F, status[i]);
      EXPECT_EQ(record(i).Word(0), platform::kit::Today());
      if (i > 0) {
        EXPECT_GE(record(i).Long(2), record(i - 1).Long(2));
      }
    }
    // Record 1, field by field: mould 1 "Dashboard left", 2.0 s at 200 g/s.
    const RecordBytes first = record(0);
    EXPECT_EQ(first.Name(), "Dashboard left");
    EXPECT_GT(first.Long(2), 8 * 3600);
    EXPECT_LT(first.Long(2), 8 * 3600 + 30);
    EXPECT_EQ(first.Long(39), 2499);  // the preset counter after the shot
    EXPECT_NEAR(first.Time(43), 2.0, 1e-9);
    EXPECT_NEAR(first.Flow(43, 1), 110, 1e-9);
    EXPECT_NEAR(first.Flow(43, 2), 80, 1e-9);
    EXPECT_NEAR(first.Flow(43, 3), 10, 1e-9);
    EXPECT_EQ(first.Word(175), 1);  // robot
    EXPECT_NEAR(first.Real(177), 45.0, 1e-9);
    EXPECT_NEAR(first.Real(183), 50.0, 1e-9);
    EXPECT_EQ(first.Word(189), 11);  // special field
    EXPECT_NEAR(first.Time(191), 2.0, 0.05);
    EXPECT_NEAR(first.Weight(191), 0.4, 0.02);
    EXPECT_NEAR(first.Flow(191, 1), 110, 6);
    EXPECT_TRUE(first.NoAlarm());
    EXPECT_EQ(first.Long(519), 0);  // no warning
    // The total of the first three-shot cycle: the three shots summed.
    const RecordBytes total = record(4);
    EXPECT_NEAR(total.Time(43), 1.0 + 0.8 + 0.5, 1e-6);
    EXPECT_NEAR(total.Weight(191),
                record(1).Weight(191) + record(2).Weight(191) + record(3).Weight(191), 1e-6);
    EXPECT_NEAR(total.Time(191), 2.3, 0.06);
    EXPECT_TRUE(total.NoAlarm());
    // The flows 30 % high: an alarm record with the flow alarms of components 1 and 3.
    EXPECT_TRUE(record(6).Alarm(1));
    EXPECT_TRUE(record(6).Alarm(3));
    // The cycle whose end-of-cycle exchange failed is stored all the same (record 9).
    EXPECT_TRUE(record(8).NoAlarm());
    EXPECT_NEAR(record(8).Time(191), 2.0, 0.05);

    // One control-log file a cycle, holding that cycle's samples alone.
    const std::vector<int> cycleMoulds = {1, 4, 2, 1, 3, 1, 4, 2, 1, 4};
    for (int n = 1; n <= 10; ++n) CheckControlLog(n, cycleMoulds[n - 1], n != 4);
    // The first sample is taken as the shot timer is preset, before the set flows go out:
    // in the first cycle the set-flow outputs (six words at 48) are still 0 there.
    const std::string log1 = ReadFile("CTRLLOG/1.CTL");
    const RecordBytes sample0{reinterpret_cast<const uint8_t*>(log1.data())};
    const RecordBytes sample1{sample0.p + kSampleBytes};
    for (int k = 1; k <= 6; ++k) EXPECT_EQ(sample0.Word(48 + 2 * (k - 1)), 0) << k;
    EXPECT_NE(sample1.Word(48), 0);
    EXPECT_FALSE(FileExists("CTRLLOG/11.CTL"));
    // The preset counters on disk: a shot is counted when it starts, so mould 1 ran down by
    // its four cycles (the faulty one too) and mould 2 by two.
    services::ReadPresetFile();
    EXPECT_EQ(services::PresetCounters[1], 2496);
    EXPECT_EQ(services::PresetCounters[2], 1198);
    // The consumption file: every cycle counted at its first shot, the faulty one once more
    // as faulty.
    services::ReadConsumptionFile();
    EXPECT_EQ(services::ConsumptionRecord->GoodShots, 10u);
    EXPECT_EQ(services::ConsumptionRecord->FaultyShots, 1u);
    // The weights of the components: each shot's dose once, so that they add up to the
    // shots' weights in the day log (the totals left out); those of the faulty cycle once
    // more as faulty.
    double shots = 0, components = 0, faulty = 0;
    for (std::size_t i = 0; i < log.Records(); ++i)
      if (log[i].Shot() <= 3) shots += log[i].Weight(191);
    for (int k = 1; k <= 6; ++k) {
      components += static_cast<double>(services::ConsumptionRecord->TotalWeight[k]);
      faulty += static_cast<double>(services::ConsumptionRecord->FaultyWeight[k]);
    }
    EXPECT_NEAR(components, shots, 1e-6);
    EXPECT_NEAR(faulty, record(6).Weight(191), 1e-6);
    // The printer: the screen of every shot built (16), each after the set-up sequence.
    const std::string printed = Pc().printer->Printed();
    std::size_t screens = 0;
    for (std::size_t at = printed.find("\x1B:"); at != std::string::npos;
         at = printed.find("\x1B:", at + 1))
      ++screens;
    EXPECT_EQ(screens, 16u);
    EXPECT_NE(printed.find("Dashboard left"), std::string::npos);
    EXPECT_NE(printed.find("Door panel"), std::string::npos);
  }
};

TEST_F(CycleEndScenarioTest, TenCyclesOver3964R) {
  RunShift();
  CheckShift();
  // Every cycle's end-of-cycle send of 64 bytes to block 10 and fetch of 32 words from
  // block 11, except the missed one, which got no answer.
  int sends = 0, fetches = 0;
  for (const PlcTelegram& t : plant->plc.Telegrams()) {
    if (t.kind == PlcTelegram::Kind::Send && t.data.size() == 64 && t.block == 10) ++sends;
    if (t.kind == PlcTelegram::Kind::Fetch && t.words == 32 && t.block == 11) ++fetches;
  }
  EXPECT_EQ(sends, 9);
  EXPECT_EQ(fetches, 9);
}

TEST_F(CycleEndScenarioTest, TenCyclesOverSinecL1) {
  UseProtocol(services::kProtocolSinecL1);
  RunShift();
  CheckShift();
  EXPECT_TRUE(plant->plc.Telegrams().size() > 0);
  for (const PlcTelegram& t : plant->plc.Telegrams()) EXPECT_EQ(t.kind, PlcTelegram::Kind::SinecL1);
}

// A head that never reported open (alarm 48) opens again at the next cycle's start: the
// collector leaves its drive enabled, and the next start pulse is a new start.
TEST_F(CycleEndScenarioTest, AHeadThatTimedOutOpensInTheNextCycle) {
  const int64_t quit = (kFirstStrobeNs + 2 * kPeriodNs) / kNsPerMs - 2000;
  ASSERT_EQ(RunCollector("+" + std::to_string(quit) + "ms x q Enter",
                         {At(1, {ShotPlan{.head = 1, .openingDelayNs = sim::kNever}}),
                          At(1, {ShotPlan{.head = 1}})},
                         kFirstStrobeNs),
            0)
      << testsupport::ScreenDump();
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 1);
  const testsupport::DayLogFile log = TodaysDayLog();
  ASSERT_EQ(log.Records(), 2u);
  const RecordBytes timedOut = log[0];
  const RecordBytes good = log[1];
  EXPECT_TRUE(timedOut.Alarm(48));
  EXPECT_TRUE(good.NoAlarm());
  EXPECT_NEAR(good.Time(191), 2.0, 0.05);
}

}  // namespace
