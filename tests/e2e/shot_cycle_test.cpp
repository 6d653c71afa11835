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
#include "cycle/error_buffer_unit.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "platform/pc/standin.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "sim/plant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using platform::kNsPerMs;
using platform::Real6;
using sim::CyclePlan;
using sim::PlcTelegram;
using sim::ShotPlan;

constexpr int64_t kFirstStrobeNs = 2000 * kNsPerMs;

// Alarm code c is bit (c-1) mod 8 of byte (c-1) div 8 of a record's alarm set.
[[maybe_unused]] bool HasAlarm(const cycle::ShotLogRecord& r, int code) {
  return r.AlarmSet[(code - 1) / 8] & (1 << ((code - 1) % 8));
}

class ShotCycleTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    apps::FillSampleWorkDir();
  }
  void TearDown() override {
    plant.reset();
    PcTest::TearDown();
  }
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.programPath = "C:\\TROVALD.EXE";
    return o;
  }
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
  int RunCollector(std::vector<CyclePlan> cycles, int seconds = 45) {
    plant.reset();
    Restart({{"KEYS", "+" + std::to_string(seconds) + "s x q Enter"}});
    plant = sim::InstallPlant(Pc());
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    plant->sequencer.Run(std::move(cycles), Pc().clock.Now() + kFirstStrobeNs);
    try {
      return RunUntilHalt([] { cycle::MainBlock(); });
    } catch (const platform::KeyScriptExhausted&) {
      return -1;
    }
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

  std::unique_ptr<sim::Plant> plant;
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
  EXPECT_EQ(testsupport::StandInCount("StoringStep"), 1);
}

}  // namespace
