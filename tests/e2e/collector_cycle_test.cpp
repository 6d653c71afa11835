// The collector's machine cycle end to end: trovald's main block on virtual time, on the
// sample working directory, with the simulated plant's cycle sequence and its PLC on COM1,
// keys from a key script. What an operator and the PLC's side would check: the telegrams the
// PLC took, the screen, the journal, the exit code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/error_buffer_unit.h"
#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using platform::kNsPerMs;
using sim::CyclePlan;
using sim::PlcTelegram;
using sim::ShotPlan;
using testsupport::RowText;
using testsupport::ScreenContains;

constexpr int64_t kFirstStrobeNs = 2000 * kNsPerMs;

class CollectorCycleTest : public testsupport::CollectorRunTest {
 protected:
  int RunCollector(const std::string& keys, std::vector<CyclePlan> cycles) {
    return CollectorRunTest::RunCollector(keys, std::move(cycles), kFirstStrobeNs);
  }
  static CyclePlan At(uint16_t position) {
    CyclePlan c;
    c.position = position;
    c.shots = {ShotPlan{.head = 1}};
    return c;
  }
  std::vector<PlcTelegram> Telegrams() { return plant->plc.Telegrams(); }
};

TEST_F(CollectorCycleTest, TheStrobeBringsThePositionAndTheRobotTelegramGoesOut) {
  CyclePlan second = At(2);
  // The machine asks for no shot in the first cycle: the second strobe, taken while the
  // collector waits for MK open, starts the next cycle at once. It is held long enough for
  // the measuring pass of the wait and the idle pass that follows.
  second.strobeNs = 500 * kNsPerMs;
  std::vector<CyclePlan> cycles = {At(1), second};
  cycles[0].shots.clear();
  cycles[0].periodNs = 3000 * kNsPerMs;
  EXPECT_EQ(RunCollector("+7s x q Enter", cycles), 0);
  // Two cycles: each a position fetch from block 11 and a robot telegram to block 10 (the
  // open-MK clear blocks and the 32-word end-of-cycle exchange left aside).
  std::vector<PlcTelegram> t;
  for (const PlcTelegram& each : Telegrams())
    if (each.data.size() != 14 && each.words != 32) t.push_back(each);
  ASSERT_EQ(t.size(), 4u);
  for (int i : {0, 2}) {
    EXPECT_EQ(t[i].kind, PlcTelegram::Kind::Fetch);
    EXPECT_EQ(t[i].block, 11);
    EXPECT_EQ(t[i].words, 13);
  }
  for (int i : {1, 3}) {
    EXPECT_EQ(t[i].kind, PlcTelegram::Kind::Send);
    EXPECT_EQ(t[i].block, 10);
    ASSERT_EQ(t[i].data.size(), 26u);
  }
  // Mould 2: robot 1, position 2, special field 12, mould temperatures 45.0 and 50.0,
  // mould 2, set temperatures 25.0.
  const std::vector<uint8_t> robot = {0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x02, 0x00, 0x0C, 0x00, 0x00, 0x01, 0xC2, 0x01, 0xF4,
                                      0x00, 0x02, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0xFA};
  EXPECT_EQ(t[3].data, robot);
  // The telegrams followed the strobes (2 s and 5 s after the start).
  EXPECT_GT(t[0].time, kFirstStrobeNs);
  EXPECT_GT(t[2].time, kFirstStrobeNs + 3000 * kNsPerMs);
  // The process screen shows the second mould.
  EXPECT_EQ(RowText(3, 16, 4), "   2");
  EXPECT_EQ(RowText(3, 55, 15), "Dashboard right");
  EXPECT_EQ(cycle::CurrentMould, 2);
}

TEST_F(CollectorCycleTest, APositionAbove1999IsRefusedWithASystemError) {
  EXPECT_EQ(RunCollector("+3s", {At(2000)}), -1);
  EXPECT_EQ(RowText(12, 11, 23), "SystemError No.  (2000)");
  EXPECT_EQ(Telegrams().size(), 1u);  // the fetch; no robot telegram
}

TEST_F(CollectorCycleTest, EscAnswersTheSystemErrorAndOpensTheSetupMenu) {
  // The box of a refused position puts Esc back twice: the set points are reset, the
  // configuration reloaded and the setup menu opened, which the second Esc leaves.
  EXPECT_EQ(RunCollector("+3s Esc +2s x q Enter", {At(2000)}), 0);
  EXPECT_TRUE(ScreenContains("Position number"));
  EXPECT_FALSE(ScreenContains("SystemError"));
}

TEST_F(CollectorCycleTest, APositionWithoutAMouldIsAlarm49) {
  EXPECT_EQ(RunCollector("+4s x q Enter", {At(7)}), 0);
  EXPECT_TRUE(cycle::LastFaultyShot.Present);
  EXPECT_EQ(cycle::LastFaultyShot.CodeCount, 1);
  EXPECT_EQ(cycle::LastFaultyShot.Codes[0], 49);
  // The position fetch, then the storing step's end-of-cycle send and fetch.
  const std::vector<PlcTelegram> t = Telegrams();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].kind, PlcTelegram::Kind::Send);
  EXPECT_EQ(t[1].data.size(), 64u);
  EXPECT_EQ(t[2].kind, PlcTelegram::Kind::Fetch);
  EXPECT_EQ(t[2].words, 32);
}

TEST_F(CollectorCycleTest, APlcThatDoesNotAnswerIsSystemError2) {
  CyclePlan silent = At(1);
  silent.plcFault = sim::PlcFault::Silence;  // all five attempts of the position fetch
  EXPECT_EQ(RunCollector("+6s", {silent}), -1);
  EXPECT_EQ(RowText(12, 11, 29), "SystemError No. 2  PLC strobe");
  EXPECT_GE(plant->plc.counts().connectionRequests, 5);
  EXPECT_TRUE(Telegrams().empty());
  // Answered with Esc, the collector goes on to the setup menu, left with Esc, and back to
  // idle.
  EXPECT_EQ(RunCollector("+6s Esc +1s Esc +2s x q Enter", {silent}), 0);
  EXPECT_FALSE(ScreenContains("SystemError"));
}

TEST_F(CollectorCycleTest, InOfficeModeNoStrobeIsEverSeen) {
  args_ = {"KONTOR"};
  std::vector<CyclePlan> cycles = {At(1), At(2), At(3)};
  for (CyclePlan& c : cycles) c.periodNs = 2000 * kNsPerMs;
  EXPECT_EQ(RunCollector("+9s x q Enter", cycles), 0);
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 3);
  EXPECT_TRUE(Telegrams().empty());
  EXPECT_EQ(RowText(3, 55, 4), "    ");
  EXPECT_TRUE(ScreenContains("Position number"));
}

}  // namespace
