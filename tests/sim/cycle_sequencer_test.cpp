// The dosing machine's cycle sequence as the collector's card routines see it: the position
// in the PLC's data block and on card 1, the strobe, the open-MK request after the ready
// output and the strobe's release, and the faults planned for a shot.
#include "sim/cycle_sequencer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycle/pages/plc_page.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "sim/plant.h"
#include "sim/plant_scenario.h"
#include "tests/support/plant_test.h"

namespace {

using platform::kNsPerMs;
using sim::CyclePlan;
using sim::ShotPlan;

class CycleSequencerTest : public testsupport::PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    machine::InitFlowCards();
    machine::IoCard1OutputShadow = 0xEF;
    machine::IoCard2OutputShadow = 0xEF;
    machine::InitIoCards();
  }
  void WaitMs(int64_t ms) { Pc().clock.Wait(ms * kNsPerMs); }
  int64_t Now() { return Pc().clock.Now(); }
  int Started() {
    DosingMachine().Sync();
    return plant->sequencer.CyclesStarted();
  }
  uint16_t BlockWord(uint8_t block, int word) {
    auto& b = plant->plc.DataBlock(block);
    return static_cast<uint16_t>(b[2 * word] << 8 | b[2 * word + 1]);
  }
  // Runs the plan from now and answers as the collector does: ready 300 ms later (the strobe
  // is released by then), and the machine asks for head 1 100 ms after the release.
  void RunUntilTheRequest(const CyclePlan& plan) {
    plant->sequencer.Run({plan}, Now());
    WaitMs(300);
    machine::SetFlowCardOutput6(true);
    machine::SetIoOutput1(true);
    WaitMs(101);
    ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  }
  uint8_t CardPosition() {
    return static_cast<uint8_t>(~platform::MemRead8(machine::kFlowCard1Segment, 0x400));
  }
};

TEST_F(CycleSequencerTest, ACycleFromItsStrobeToTheRequestAndBack) {
  CyclePlan plan;
  plan.position = 1234;
  plan.mouldTemperature1 = -15;
  plan.flags = 2;
  plan.shots = {ShotPlan{.head = 2}};
  plant->sequencer.Run({plan}, Now() + 500 * kNsPerMs);
  WaitMs(450);
  DosingMachine().Sync();
  // 100 ms before the strobe the PLC holds the cycle's position telegram.
  EXPECT_EQ(BlockWord(11, 2), 1234);
  EXPECT_EQ(BlockWord(11, 3), 0xFFF1);
  EXPECT_EQ(BlockWord(11, 5), 2);
  EXPECT_EQ(CardPosition(), 1234 & 0xFF);
  EXPECT_TRUE(machine::FlowCardInput2());
  EXPECT_FALSE(machine::StrobeInput());
  WaitMs(50);
  EXPECT_TRUE(machine::StrobeReceived());
  // The collector is ready while the strobe is still on: the request waits for its release.
  WaitMs(50);
  machine::SetFlowCardOutput6(true);
  machine::SetIoOutput1(true);
  WaitMs(149);
  EXPECT_TRUE(machine::StrobeInput());
  EXPECT_FALSE(machine::OpenMixingHeadInput(2));
  WaitMs(1);
  EXPECT_FALSE(machine::StrobeInput());
  WaitMs(99);
  EXPECT_FALSE(machine::OpenMixingHeadInput(2));
  WaitMs(1);
  EXPECT_TRUE(machine::OpenMixingHeadInput(2));
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  // The ready output goes off once the strobe is released; the request stays.
  machine::SetFlowCardOutput6(false);
  EXPECT_TRUE(machine::OpenMixingHeadInput(2));
  // The collector gives the cycle up: the machine takes its request back.
  machine::SetIoOutput1(false);
  EXPECT_FALSE(machine::OpenMixingHeadInput(2));
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 1);
}

TEST_F(CycleSequencerTest, ShotsRunAsPlannedAndTheRequestsDropAfterTheLast) {
  CyclePlan plan;
  plan.shots = {
      ShotPlan{.head = 1, .flowGain = 1.5, .earlyStopAfterNs = 300 * kNsPerMs, .noCount = true},
      ShotPlan{.head = 2, .openingDelayNs = sim::kNever}};
  plan.periodNs = 60'000 * kNsPerMs;
  DosingMachine().SetSetFlow(1, 100);
  RunUntilTheRequest(plan);
  EXPECT_TRUE(machine::OpenMixingHeadInput(2));
  EXPECT_TRUE(machine::NoCountInput());
  // Shot 1 on head 1: flows 1.5 times the set flow while open, early stop after 300 ms.
  machine::PresetShotTimer1(1.0);
  machine::StartShotHead1();
  WaitMs(10);
  ASSERT_TRUE(machine::MixingHeadOpen(1));
  EXPECT_DOUBLE_EQ(DosingMachine().ActualFlow(1), 150);
  WaitMs(300);
  EXPECT_TRUE(machine::IoCardInput7());
  WaitMs(100);
  EXPECT_FALSE(machine::IoCardInput7());
  WaitMs(700);
  ASSERT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_DOUBLE_EQ(DosingMachine().ActualFlow(1), 100);
  // Shot 2 on head 2 never opens; the requests stay until the collector gives up.
  machine::PresetShotTimer2(1.0);
  machine::StartShotHead2();
  WaitMs(2000);
  EXPECT_FALSE(machine::MixingHeadOpen(2));
  EXPECT_TRUE(machine::OpenMixingHeadInput(1));
  machine::StopShotHead2();
  machine::SetIoOutput1(false);
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  EXPECT_FALSE(machine::OpenMixingHeadInput(2));
  // The no-count input stays until the collector has reset the cycle's outputs.
  EXPECT_TRUE(machine::NoCountInput());
  machine::SetFlowCardOutput6(false);
  machine::SetIoOutput3(false);
  EXPECT_FALSE(machine::NoCountInput());
}

TEST_F(CycleSequencerTest, AnEarlyStopRestartOpensAtOnceAndTheFurtherSignalPrecedesShotTwo) {
  CyclePlan plan;
  plan.shots = {ShotPlan{.head = 1, .earlyStopAfterNs = 200 * kNsPerMs},
                ShotPlan{.head = 1, .furtherAfterNs = 500 * kNsPerMs}};
  plan.periodNs = 60'000 * kNsPerMs;
  RunUntilTheRequest(plan);
  machine::PresetShotTimer1(1.0);
  machine::StartShotHead1();
  WaitMs(210);
  // The early stop: the head stopped is not the end of the shot, the request stays.
  ASSERT_TRUE(machine::IoCardInput7());
  machine::StopShotHead1();
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  WaitMs(100);
  EXPECT_FALSE(machine::IoCardInput7());
  EXPECT_TRUE(machine::OpenMixingHeadInput(1));
  machine::StartShotHead1();
  EXPECT_TRUE(machine::MixingHeadOpen(1));  // at once
  WaitMs(1000);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_EQ(DosingMachine().Head(1).Openings(), 2);
  // Shot 2: the "further" signal (card 1 +400h bit 6 clear) 500 ms after the close, taken
  // back when the head opens; no second early stop.
  EXPECT_FALSE(machine::OutputBit6Clear());
  WaitMs(500);
  EXPECT_TRUE(machine::OutputBit6Clear());
  machine::PresetShotTimer1(0.5);
  machine::StartShotHead1();
  WaitMs(10);
  EXPECT_TRUE(machine::MixingHeadOpen(1));
  EXPECT_FALSE(machine::OutputBit6Clear());
  WaitMs(300);
  EXPECT_FALSE(machine::IoCardInput7());
  WaitMs(300);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  // The requests drop within 150 ms of the last close.
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
}

TEST_F(CycleSequencerTest, AStopRequestARestartThatNeverOpensAndARequestDroppedAtTheClose) {
  CyclePlan plan;
  plan.shots = {ShotPlan{.head = 1,
                         .earlyStopAfterNs = 400 * kNsPerMs,
                         .reopeningDelayNs = sim::kNever,
                         .stopRequestAfterNs = 200 * kNsPerMs}};
  plan.periodNs = 60'000 * kNsPerMs;
  RunUntilTheRequest(plan);
  machine::PresetShotTimer1(1.0);
  machine::StartShotHead1();
  WaitMs(5);
  ASSERT_TRUE(machine::MixingHeadOpen(1));
  // The stop request (card 1 input 6) 200 ms after the head opened, for 100 ms.
  WaitMs(199);
  EXPECT_FALSE(machine::FlowCardInput6());
  WaitMs(1);
  EXPECT_TRUE(machine::FlowCardInput6());
  WaitMs(100);
  EXPECT_FALSE(machine::FlowCardInput6());
  // The early stop at 400 ms: stopped and started again, the head never reports open.
  WaitMs(100);
  ASSERT_TRUE(machine::IoCardInput7());
  machine::StopShotHead1();
  EXPECT_TRUE(machine::OpenMixingHeadInput(1));
  machine::StartShotHead1();
  WaitMs(2000);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_EQ(DosingMachine().Head(1).Openings(), 1);

  // A machine that takes its request back as the last head closes.
  plan.shots = {ShotPlan{.head = 1}};
  plan.releaseAfterLastCloseNs = 0;
  machine::SetFlowCardOutput6(false);
  plant->sequencer.Run({plan}, Now());
  WaitMs(300);
  machine::SetFlowCardOutput6(true);
  WaitMs(101);
  ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  machine::PresetShotTimer1(0.5);
  machine::StartShotHead1();
  WaitMs(504);
  EXPECT_TRUE(machine::MixingHeadOpen(1));
  WaitMs(1);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
}

TEST_F(CycleSequencerTest, TheLastCloseEndsTheCycleAndTheNextComesAtItsPeriod) {
  CyclePlan first;
  first.position = 3;
  first.periodNs = 5000 * kNsPerMs;
  first.shots = {ShotPlan{.head = 1}};
  CyclePlan second = first;
  second.position = 4;
  plant->sequencer.Run({first, second}, Now() + 100 * kNsPerMs, true);
  WaitMs(150);
  machine::SetFlowCardOutput6(true);
  WaitMs(400);
  ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  machine::PresetShotTimer1(0.5);
  machine::StartShotHead1();
  WaitMs(600);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_TRUE(machine::OpenMixingHeadInput(1));
  WaitMs(100);
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  machine::SetFlowCardOutput6(false);
  // 5 s after the first strobe the second cycle brings position 4, then the list starts over.
  WaitMs(5000 - 1250 - 10);
  EXPECT_EQ(CardPosition(), 3);
  WaitMs(20);
  EXPECT_EQ(CardPosition(), 4);
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 1);  // its strobe comes at 5.1 s
  WaitMs(5000);
  EXPECT_EQ(CardPosition(), 3);
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 2);
  plant->sequencer.Stop();
  WaitMs(20000);
  EXPECT_FALSE(machine::StrobeInput());
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 2);
}

// The soak's pace: measuring is allowed only within the cycle, and the next strobe comes
// 200 ms after the collector reset the cycle's outputs, or at the period when it never does.
TEST_F(CycleSequencerTest, TheNextStrobeComesSoonAfterTheResetAndMeasuringIsOffInIdle) {
  CyclePlan plan;
  plan.position = 1;
  plan.periodNs = 60000 * kNsPerMs;
  plan.afterResetNs = 200 * kNsPerMs;
  plan.measuringInIdle = false;
  plan.shots = {ShotPlan{.head = 1}};
  plant->sequencer.Run({plan}, Now() + 1000 * kNsPerMs, true);
  EXPECT_TRUE(machine::FlowCardInput2());  // from the start, to settle the measured values
  WaitMs(1050);
  ASSERT_EQ(Started(), 1);
  machine::SetFlowCardOutput6(true);
  machine::SetIoOutput1(true);
  WaitMs(400);
  ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  machine::SetIoOutput3(true);
  machine::PresetShotTimer1(0.5);
  machine::StartShotHead1();
  WaitMs(520);
  machine::StopShotHead1();
  WaitMs(110);  // the machine ends the cycle: no more measuring
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  EXPECT_FALSE(machine::FlowCardInput2());
  // The reset: outputs 1 and 3 of card 1 and the ready output off.
  machine::SetIoOutput1(false);
  machine::SetFlowCardOutput6(false);
  EXPECT_EQ(Started(), 1);
  machine::SetIoOutput3(false);
  const int64_t reset = Now();
  WaitMs(150);
  EXPECT_TRUE(machine::FlowCardInput2());
  WaitMs(60);
  EXPECT_EQ(Started(), 2);
  EXPECT_NEAR(plant->sequencer.LastStrobeAt() - reset, 200 * kNsPerMs, kNsPerMs);
  // A cycle the collector never resets: the next strobe at the period.
  WaitMs(60000 - 300);
  EXPECT_EQ(Started(), 2);
  WaitMs(300);
  EXPECT_EQ(Started(), 3);
}

TEST_F(CycleSequencerTest, TheDefaultRunBringsTheSampleMouldsInTurn) {
  const std::vector<CyclePlan> cycles = sim::SampleMouldCycles();
  ASSERT_EQ(cycles.size(), 4u);
  for (uint16_t i = 0; i < 4; ++i) EXPECT_EQ(cycles[i].position, i + 1);
  EXPECT_EQ(cycles[3].shots.size(), 2u);
  EXPECT_TRUE(sim::IsPlantScenario("idle"));
  EXPECT_FALSE(sim::IsPlantScenario("Cycles"));
  sim::StartPlantScenario(*plant, "idle");
  WaitMs(60000);
  EXPECT_FALSE(machine::FlowCardInput2());
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 0);
}

TEST_F(CycleSequencerTest, ThePlcsDisplayWordsMoveAndReachThePlcPage) {
  services::ConfigRecord.PlcOnCom1 = 1;
  machine::InitSerialPort();
  // The codings and decimals of the PLC's table (decimals at byte 28 of a definition); the
  // labels and units do not matter here.
  for (int i = 1; i <= 11; ++i) {
    services::PlcDisplayDefinition& d = services::PlcDisplayDefinitions[i];
    d = {};
    d.PageBytes[28] = sim::kPlcDisplayWords[i - 1].decimals;
    d.Coding = sim::kPlcDisplayWords[i - 1].coding;
  }
  // The page's value cells after the fetch it makes: the position block from word 1.
  auto fetchedCells = [this] {
    DosingMachine().Sync();
    EXPECT_TRUE(machine::PlcFetch(11, 1, 64));
    machine::DecodePlcDisplayValues();
    std::vector<std::string> cells;
    for (int i = 1; i <= 11; ++i) cells.push_back(cycle::PlcPageCellsOf(i).value);
    return cells;
  };
  CyclePlan plan;
  plan.position = 3;
  plan.periodNs = 10'000 * kNsPerMs;
  // Off (as in the collector's tests) the words stay zeros.
  plant->sequencer.Run({plan}, Now() + 500 * kNsPerMs, true);
  WaitMs(1000);
  for (const std::string& cell : fetchedCells()) EXPECT_EQ(cell.back(), '0') << cell;
  for (int word = 21; word <= 31; ++word) EXPECT_EQ(BlockWord(11, word), 0) << word;

  plant->sequencer.displayWords = true;
  const std::vector<std::string> first = fetchedCells();
  WaitMs(60'000);  // six more strobes
  const std::vector<std::string> later = fetchedCells();
  struct Cell {
    int i;
    const char *first, *later;
  };
  // Cycles, shots (the machine made none without the collector), shot pressure and cycle
  // time of the last cycle.
  const Cell exact[] = {{1, "1", "7"}, {2, "0", "0"}, {5, "125", "123"}, {6, "0.0", "10.0"}};
  for (const Cell& c : exact) {
    SCOPED_TRACE(c.i);
    EXPECT_EQ(first[c.i - 1].substr(first[c.i - 1].find_first_not_of(' ')), c.first);
    EXPECT_EQ(later[c.i - 1].substr(later[c.i - 1].find_first_not_of(' ')), c.later);
  }
  // The temperatures and the air pressure drift around their usual values.
  struct Band {
    int i;
    double low, high;
  };
  for (const Band& b : {Band{3, 43.5, 46.5}, Band{4, 50.8, 53.2}, Band{7, 37.2, 38.8},
                        Band{10, 6.14, 6.26}, Band{11, 20.9, 22.1}}) {
    SCOPED_TRACE(b.i);
    EXPECT_NE(first[b.i - 1], later[b.i - 1]);
    for (const std::string& cell : {first[b.i - 1], later[b.i - 1]}) {
      EXPECT_GE(std::stod(cell), b.low);
      EXPECT_LE(std::stod(cell), b.high);
    }
  }
  // The tanks are full; the position telegram is untouched.
  EXPECT_EQ(later[7], "        92.0");
  EXPECT_EQ(later[8], "        88.0");
  EXPECT_EQ(BlockWord(11, 2), 3);
}

}  // namespace
