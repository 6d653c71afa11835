#include "sim/dosing_machine.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using platform::kNsPerMs;

class DosingMachineTest : public testsupport::PlantTest {
 protected:
  void WaitMs(int64_t ms) { Pc().clock.Wait(ms * kNsPerMs); }
  int64_t Now() { return Pc().clock.Now(); }
};

TEST_F(DosingMachineTest, ScheduledStrobePulse) {
  int64_t t = Now();
  DosingMachine().PulseStrobe(t + 10 * kNsPerMs, 200 * kNsPerMs);
  EXPECT_FALSE(machine::StrobeInput());
  WaitMs(10);
  EXPECT_TRUE(machine::StrobeInput());
  EXPECT_TRUE(machine::StrobeReceived());
  WaitMs(100);
  EXPECT_FALSE(machine::StrobeReceived());
  WaitMs(100);
  EXPECT_FALSE(machine::StrobeInput());
  // Actions due at the same time run in the order they were given.
  std::vector<int> order;
  DosingMachine().At(Now() + 5, [&] { order.push_back(1); });
  DosingMachine().At(Now() + 5, [&] { order.push_back(2); });
  DosingMachine().At(Now() + 1, [&] { order.push_back(0); });
  WaitMs(1);
  DosingMachine().Sync();
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
}

// An access takes the actions due at its time, also one due at that very time or one given
// a time already past; one due later waits.
TEST_F(DosingMachineTest, AnAccessTakesTheActionsDueAtItsTime) {
  int runs = 0;
  DosingMachine().At(Now(), [&] { ++runs; });
  DosingMachine().Sync();
  EXPECT_EQ(runs, 1);
  DosingMachine().At(Now() - 1, [&] { ++runs; });
  DosingMachine().At(Now() + 1, [&] { runs += 10; });
  DosingMachine().Sync();
  EXPECT_EQ(runs, 2);
}

// The request follows the collector's ready output and drops after the head closed; a
// single late look at the PC finds everything in its time order.
TEST_F(DosingMachineTest, RequestFollowsReadyAndDropsAfterClose) {
  DosingMachine().RequestWhenReady(1, 50 * kNsPerMs);
  DosingMachine().ReleaseRequestAfterClose(1, 100 * kNsPerMs);
  machine::InitFlowCards();
  machine::IoCard1OutputShadow = 0xEF;
  machine::InitIoCards();
  machine::PresetShotTimer1(0.8);
  machine::RestartCardTimers();

  machine::SetFlowCardOutput6(true);
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  WaitMs(50);
  ASSERT_TRUE(machine::OpenMixingHeadInput(1));
  machine::StartShotHead1();
  int64_t started = Now();
  WaitMs(5000);  // opens after 5 ms, closes 800 ms later, request drops 100 ms after that
  EXPECT_FALSE(machine::OpenMixingHeadInput(1));
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  sim::MixingHead& head = DosingMachine().Head(1);
  EXPECT_NEAR(head.LastOpenedAt() - started, 5 * kNsPerMs, 2 * platform::kNsPerUs);
  EXPECT_EQ(head.LastClosedAt() - head.LastOpenedAt(), 800 * kNsPerMs);
  EXPECT_EQ(machine::ReadShotTimer1(), 0);

  // Output 6 going on again raises the request again.
  machine::SetFlowCardOutput6(false);
  machine::SetFlowCardOutput6(true);
  WaitMs(60);
  EXPECT_TRUE(machine::OpenMixingHeadInput(1));
  EXPECT_FALSE(machine::OpenMixingHeadInput(2));
}

// A start the head never answered is given up by the collector without switching the drive
// off; the next start pulse opens the head after its delay.
TEST_F(DosingMachineTest, AStartPulseWhileStillOpeningStartsTheOpeningAgain) {
  machine::IoCard1OutputShadow = 0xEF;
  machine::InitIoCards();
  machine::PresetShotTimer1(0.5);
  sim::MixingHead& head = DosingMachine().Head(1);
  head.openingDelayNs = sim::kNever;
  machine::StartShotHead1();
  WaitMs(3000);
  EXPECT_FALSE(machine::MixingHeadOpen(1));
  head.openingDelayNs = 5 * kNsPerMs;
  machine::InitIoCards();
  machine::StartShotHead1();
  WaitMs(6);
  EXPECT_TRUE(machine::MixingHeadOpen(1));
  EXPECT_EQ(head.Openings(), 1);
}

TEST_F(DosingMachineTest, AnalogScaleHelpers) {
  EXPECT_EQ(sim::DosingMachine::PressureRaw(0), 819);
  EXPECT_EQ(sim::DosingMachine::PressureRaw(600), 4095);
  EXPECT_EQ(sim::DosingMachine::TemperatureRawAna(100), 4095);
  EXPECT_EQ(sim::DosingMachine::TemperatureRawRtd(25), 1000);
  // 127 bar: 819 + 694, which the collector's (reading - 819) / 5.46 cut towards zero takes
  // as 127, not 126.
  EXPECT_EQ(sim::DosingMachine::PressureRaw(127), 1513);
}

TEST_F(DosingMachineTest, SensorsOnTheAnalogChannels) {
  sim::DosingMachine& m = DosingMachine();
  // The sample plant's values: 25 degrees on resistance thermometers, line pressures
  // 150, 160, 0, 140, 150, 0 bar; channels 3 and 7 read 0.
  const uint16_t expected[2][8] = {{1000, 1000, 1000, 0, 1639, 1693, 819, 0},
                                   {1000, 1000, 1000, 0, 1584, 1639, 819, 0}};
  for (int head = 1; head <= 2; ++head)
    for (int ch = 0; ch < 8; ++ch)
      EXPECT_EQ(m.AnalogRaw(head, ch), expected[head - 1][ch]) << head << " " << ch;

  m.SetTemperature(5, 100);
  m.SetThermometers(2, sim::DosingMachine::Thermometer::Transmitter);
  m.SetPressure(1, 600);
  EXPECT_EQ(m.AnalogRaw(2, 1), 4095);
  EXPECT_EQ(m.AnalogRaw(2, 0), sim::DosingMachine::TemperatureRawAna(25));
  EXPECT_EQ(m.AnalogRaw(1, 4), 4095);
  // No pressure without the pumps.
  m.SetPumps(false);
  EXPECT_EQ(m.AnalogRaw(1, 4), 819);
  // A fixed reading stands instead of the sensor's until it is taken away.
  m.SetAnalogRaw(2, 1, 0x123);
  EXPECT_EQ(m.AnalogRaw(2, 1), 0x123);
  m.SetAnalogRaw(2, 1, sim::DosingMachine::kNoFixedReading);
  EXPECT_EQ(m.AnalogRaw(2, 1), 4095);
}

}  // namespace
