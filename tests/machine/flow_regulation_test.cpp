// Flow regulation: the closed loop against the simulated head, the timing of the
// corrections, the heads left alone, the reset of the set points and the regulator range
// test of shot 1.
#include "machine/flow_regulation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycle/flow_measurement.h"
#include "platform/kit/datetime.h"
#include "platform/pc/calendar.h"
#include "platform/pc/pc.h"
#include "tests/machine/set_flow_fixture.h"

namespace {

using namespace machine;
using platform::Real6;

class FlowRegulationTest : public testsupport::SetFlowTest {
 protected:
  // Component k regulated with a first delay, an interval and a gain; DAC = flow x 10.
  static void Servo(int k, double firstDelay, double interval, double gain) {
    Regulate(k);
    services::ServoBlock& s = SetFlowTest::Servo(k);
    s.DacPerFlowUnit = 10000;
    s.FirstStepDelay = firstDelay;
    s.StepInterval = interval;
    s.RegulatorGain = gain;
  }
  // Set flows out on head 1 (components 1..3) or 2 (4..6), as before a shot.
  static void PutOut(uint8_t head, double f1, double f2, double f3) {
    const int first = 3 * head - 2;
    ActiveSetFlows.Flow[first] = f1;
    ActiveSetFlows.Flow[first + 1] = f2;
    ActiveSetFlows.Flow[first + 2] = f3;
    ActiveSetFlows.HeadActive[head] = true;
    if (head == 1)
      OutputSetFlowsHead1();
    else
      OutputSetFlowsHead2();
  }
  void Ms(int64_t ms) { Pc().clock.Advance(ms * 1'000'000); }
  static Real6& Measured(int k) { return cycle::ActualValues.Flow[k]; }
  void AllowRegulation(int head, bool on = true) { plant->dosingMachine.SetHeadInput5(head, on); }
};

// The measuring pass that fills the flows comes with the measuring code; here the test
// reads the counts of flow-counter card 1 as it will (count x factor, factor 0.1 for the
// model's 10 counts per g/s).
Real6 ReadFlow(int channel) {
  const uint16_t at = static_cast<uint16_t>(0x04 + 2 * (channel - 1));
  const uint8_t high = platform::MemRead8(0xD800, at);
  const uint8_t low = platform::MemRead8(0xD800, static_cast<uint16_t>(at + 1));
  return Real6(high << 8 | low) * Real6(0.1);
}

TEST_F(FlowRegulationTest, ClosedLoopConvergesWithinTheRegulatorRange) {
  // The head gives 80% of what the DAC asks for (0.1 g/s per DAC step), so the set flow of
  // 50 g/s comes out as 40 g/s until the regulator has raised the DAC value to 625.
  plant->dosingMachine.UseFlowSource(&plant->dacBoards);
  plant->dosingMachine.SetFlowResponse(1, 0.8, 0);
  Servo(1, 0.5, 0.1, 6000);
  SetFlowTest::Servo(1).MinimumFlow = 30;
  SetFlowTest::Servo(1).MaximumFlow = 70;
  AllowRegulation(1);
  PutOut(1, 50, 0, 0);
  EXPECT_EQ(Dac(0), 500);
  EXPECT_NEAR(ReadFlow(1).ToDouble(), 40.0, 1e-9);

  std::vector<double> flows;
  for (int pass = 0; pass < 400; ++pass) {  // 4 s of passes every 10 ms
    Measured(1) = ReadFlow(1);
    RegulateFlows(0);
    flows.push_back(plant->dosingMachine.ActualFlow(1));
    Ms(10);
  }
  // Nothing moved during the first delay; afterwards the flow stays within the regulator
  // range and ends at the set flow.
  for (int pass = 0; pass < 50; ++pass) EXPECT_DOUBLE_EQ(flows[pass], 40.0) << pass;
  EXPECT_GT(flows[50], 40.0);
  for (double f : flows) {
    EXPECT_GE(f, 30.0);
    EXPECT_LE(f, 70.0);
  }
  EXPECT_NEAR(flows.back(), 50.0, 0.1);
  EXPECT_NEAR(Dac(0), 625, 2);
  EXPECT_EQ(RegulationState[1].State, kRegulating);
}

TEST_F(FlowRegulationTest, FirstDelayThenEveryInterval) {
  // Each correction adds (set - measured) x gain / 1000 = (20 - 10) x 100 / 1000 = 1.
  Servo(1, 2.5, 1.0, 100);
  Servo(2, 0.0, 0.0, 100);  // interval 0: every call corrects once regulating
  AllowRegulation(1);
  PutOut(1, 20, 20, 0);
  Measured(1) = 10;
  Measured(2) = 10;
  const uint16_t start = Dac(0);
  Ms(2499);
  RegulateFlows(0);
  EXPECT_EQ(Dac(0), start);
  EXPECT_EQ(RegulationState[1].State, kRegulationWaiting);
  EXPECT_EQ(Dac(1), start + 1);  // no first delay: at the first call
  Ms(1);
  RegulateFlows(0);
  EXPECT_EQ(Dac(0), start + 1);
  EXPECT_EQ(RegulationState[1].State, kRegulating);
  EXPECT_EQ(testsupport::Copy(RegulationState[1].Time), platform::kit::TimeMs());
  EXPECT_EQ(Dac(1), start + 2);
  Ms(999);
  RegulateFlows(0);
  EXPECT_EQ(Dac(0), start + 1);
  Ms(1);
  RegulateFlows(0);
  EXPECT_EQ(Dac(0), start + 2);
  RegulateFlows(0);
  EXPECT_EQ(Dac(1), start + 5);
}

struct CorrectionCase {
  const char* name;
  double set, measured, gain, startDac;
  double expected;  // DAC value after one correction
};

TEST_F(FlowRegulationTest, OneCorrection) {
  const CorrectionCase cases[] = {
      {"below the set flow: up", 30, 20, 500, 300, 305},
      {"above the set flow: down", 30, 36, 500, 300, 297},
      {"never below 0", 30, 90, 500, 20, 0},
      {"never above 4095", 30, 0, 5000, 4000, 4095},
      {"gain 0 still writes", 30, 10, 0, 300, 300},
      {"fractions are kept, the DAC gets the whole part", 30, 29, 250, 300, 300.25},
  };
  for (const CorrectionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    plant = sim::InstallPlant(Pc());
    InitFlowCards();
    Servo(4, 0, 0, c.gain);
    AllowRegulation(2);
    PutOut(2, c.set, 0, 0);
    RegulationState[4].DacValue = c.startDac;
    Measured(4) = c.measured;
    const int loads = Loads(3);
    RegulateFlows(0);
    EXPECT_EQ(Loads(3), loads + 1);
    EXPECT_EQ(RegulationState[4].DacValue, Real6(c.expected));
    EXPECT_EQ(Dac(3), int(c.expected));
  }
}

TEST_F(FlowRegulationTest, WhatIsLeftAlone) {
  for (int k = 1; k <= 6; ++k) Servo(k, 1.0, 1.0, 1000);
  Regulate(3, false);
  AllowRegulation(1);
  AllowRegulation(2);
  PutOut(1, 10, 0.2, 10);  // 0.2 is not regulated; component 3 has no regulator
  PutOut(2, 10, 10, 10);
  for (int k = 1; k <= 6; ++k) Measured(k) = 5;
  const int32_t started = RegulationState[1].Time;
  Ms(1000);

  // Head 1 without its regulation-allowed input: its states and times stay.
  AllowRegulation(1, false);
  Pc().bus.StartTrace();
  RegulateFlows(0);
  EXPECT_EQ(RegulationState[1].State, kRegulationWaiting);
  EXPECT_EQ(testsupport::Copy(RegulationState[1].Time), started);
  EXPECT_EQ(RegulationState[4].State, kRegulating);
  for (const std::string& line : TraceLines())
    EXPECT_EQ(line.find("out 130"), std::string::npos) << line;  // only board 2 (1380h) was written
  EXPECT_EQ(Loads(0), 1);
  EXPECT_EQ(Loads(3), 2);

  // The shooting head 2 is skipped; head 1, allowed again, corrects at once.
  AllowRegulation(1);
  cycle::CurrentHead = 2;
  Ms(1000);
  RegulateFlows(1);
  EXPECT_EQ(Loads(0), 2);
  EXPECT_EQ(Loads(1), 1);  // set flow exactly 0.2: the first output only
  EXPECT_EQ(Loads(2), 0);
  EXPECT_EQ(Loads(3), 2);
  // With SkipCurrentHead 0 the shooting head is regulated too.
  RegulateFlows(0);
  EXPECT_EQ(Loads(3), 3);
  // A head whose set flows are not out is not regulated.
  ActiveSetFlows.HeadActive[1] = false;
  Ms(1000);
  RegulateFlows(0);
  EXPECT_EQ(Loads(0), 2);
}

TEST_F(FlowRegulationTest, PastMidnightTheWaitStartsAgain) {
  platform::SetDosNow(platform::FromDateTime(platform::DateTime{2026, 3, 2, 23, 59, 59, 50}));
  Servo(1, 1.0, 1.0, 1000);
  AllowRegulation(1);
  PutOut(1, 10, 0, 0);
  Measured(1) = 5;
  EXPECT_GT(testsupport::Copy(RegulationState[1].Time), 86'399'000);
  Ms(600);  // 00:00:00.1
  RegulateFlows(0);
  EXPECT_EQ(testsupport::Copy(RegulationState[1].Time), platform::kit::TimeMs());
  EXPECT_LT(testsupport::Copy(RegulationState[1].Time), 1000);
  EXPECT_EQ(Loads(0), 1);
  Ms(999);
  RegulateFlows(0);
  EXPECT_EQ(Loads(0), 1);
  Ms(1);
  RegulateFlows(0);
  EXPECT_EQ(Loads(0), 2);
}

TEST_F(FlowRegulationTest, ResetOfOneHead) {
  for (int k = 1; k <= 6; ++k) {
    Servo(k, 1.0, 1.0, 1000);
    SetFlowTest::Servo(k).DacAfterReset = 1000 + k;
  }
  Regulate(5, false);
  PutOut(1, 10, 20, 30);
  PutOut(2, 40, 50, 60);
  OutputComponentMask(0x07);
  OutputRegulationBits();
  EXPECT_EQ(Port320(), 0x3F);
  HeadsPerShot[1] = 1;
  HeadsPerShot[2] = 2;
  HeadsPerShot[3] = 1;
  const Real6 dac4 = RegulationState[4].DacValue;

  Pc().bus.StartTrace();
  ResetSetPoints(2);
  EXPECT_EQ(Dac(3), 1004);
  EXPECT_EQ(Loads(4), 0);  // not regulated: never written
  EXPECT_EQ(Dac(5), 1006);
  EXPECT_EQ(Dac(0), 100);  // head 1 as it was
  EXPECT_EQ(Loads(0), 1);
  EXPECT_FALSE(ActiveSetFlows.HeadActive[2]);
  EXPECT_TRUE(ActiveSetFlows.HeadActive[1]);
  EXPECT_TRUE(ActiveSetFlows.Flow[6].IsZero());
  EXPECT_EQ(ActiveSetFlows.Flow[1], Real6(10));
  for (int s = 1; s <= 3; ++s) EXPECT_EQ(HeadsPerShot[s], 0);
  EXPECT_EQ(RegulationState[4].DacValue, dac4);  // the states are not changed
  EXPECT_EQ(RegulationState[4].State, kRegulationWaiting);
  EXPECT_EQ(TraceLines().back(), "out 0320 3F");

  ResetSetPoints(1);
  EXPECT_EQ(Dac(0), 1001);
  EXPECT_EQ(Dac(2), 1003);
  EXPECT_EQ(Port320(), 0x38);  // the mask stays
  // A reset head is not regulated any more.
  AllowRegulation(1);
  AllowRegulation(2);
  Ms(5000);
  const int loads = Loads(0) + Loads(3);
  RegulateFlows(0);
  EXPECT_EQ(Loads(0) + Loads(3), loads);
}

struct RangeCase {
  const char* name;
  uint8_t head;
  double setFlow;  // of component 2 (head 1) or 5 (head 2) in shot 1
  bool measured, regulated;
  bool inRange;
};

TEST_F(FlowRegulationTest, RegulatorRangeOfShotOne) {
  // Component 1 at 20 g/s within 10..40; the case's component between 10 and 40 as well.
  const RangeCase cases[] = {
      {"within", 1, 25, true, true, true},
      {"exactly the limits count as within", 1, 40, true, true, true},
      {"above the maximum", 1, 40.5, true, true, false},
      {"below the minimum", 1, 9.5, true, true, false},
      {"0.1 or less is not tested", 1, 0.1, true, true, true},
      {"just above 0.1 is tested", 1, 0.11, true, true, false},
      {"not measured: not tested", 1, 99, false, true, true},
      {"not regulated: not tested", 1, 99, true, false, true},
      {"head 2", 2, 45, true, true, false},
      {"head 0 is always in range", 0, 99, true, true, true},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    plant = sim::InstallPlant(Pc());
    file = std::make_unique<services::FormDataFile>();
    const int k = c.head == 2 ? 5 : 2;
    for (int j = 1; j <= 6; ++j) {
      services::ConfigRecord.Components[j].FlowMeasured = 1;
      Regulate(j);
      SetFlowTest::Servo(j).MinimumFlow = 10;
      SetFlowTest::Servo(j).MaximumFlow = 40;
    }
    services::ConfigRecord.Components[k].FlowMeasured = c.measured ? 1 : 0;
    Regulate(k, c.regulated);
    Mould(1707).Shot1.SetFlow[1] = 20;
    Mould(1707).Shot1.SetFlow[4] = 20;
    Mould(1707).Shot1.SetFlow[k] = c.setFlow;
    Mould(1707).Shot2.SetFlow[k] = 99;  // later shots are not tested
    WriteMouldFile(17);
    cycle::CurrentMould = 1707;
    EXPECT_EQ(SetFlowsInRange(c.head == 0 ? 0 : c.head), c.inRange);
  }
}

}  // namespace
