// DAC board set-up and channel writes on the bus, the conversion of set flows through the
// servo blocks, which shot's set flows go out on which head before shots 1, 2 and 3, and the
// bits of port 320h.
#include "machine/set_flow_output.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "tests/machine/set_flow_fixture.h"

namespace {

using namespace machine;
using platform::Real6;
using Lines = std::vector<std::string>;

class SetFlowOutputTest : public testsupport::SetFlowTest {};

std::string Out(uint16_t port, uint8_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "out %04X %02X", port, value);
  return text;
}

TEST_F(SetFlowOutputTest, SetUpSequenceOfBothBoards) {
  Pc().bus.StartTrace();
  InitDacBoards(0x5A);
  EXPECT_EQ(TraceLines(),
            (Lines{"out 1300 7C", "out 1380 7C", "out 1300 64", "out 1380 64", "out 1301 5A",
                   "out 1381 5A", "out 1300 60", "out 1380 60", "out 1300 70", "out 1380 70",
                   "out 1300 74", "out 1380 74", "out 1300 7C", "out 1380 7C"}));
  EXPECT_EQ(plant->dacBoards.SetUps(1), 1);
  EXPECT_EQ(plant->dacBoards.SetUpData(2), 0x5A);
}

// The control bytes of the eleven control steps, by channel, as the boards expect them.
struct ChannelCase {
  uint8_t channel;
  uint8_t control[11];
};

TEST_F(SetFlowOutputTest, ChannelWritesClampAndSplitTheValue) {
  const ChannelCase channels[] = {
      {0, {0xEC, 0x6C, 0x68, 0x6C, 0xEC, 0xAC, 0xA8, 0xAC, 0xBC, 0xB8, 0xBC}},
      {1, {0xED, 0x6D, 0x69, 0x6D, 0xED, 0xAD, 0xA9, 0xAD, 0xBD, 0xB9, 0xBD}},
      {2, {0xEE, 0x6E, 0x6A, 0x6E, 0xEE, 0xAE, 0xAA, 0xAE, 0xBE, 0xBA, 0xBE}},
      {3, {0xEC, 0x6C, 0x68, 0x6C, 0xEC, 0xAC, 0xA8, 0xAC, 0xBC, 0xB8, 0xBC}},
      {4, {0xE9, 0x69, 0x69, 0x6D, 0xED, 0xAD, 0xA9, 0xAD, 0xBD, 0xB9, 0xBD}},
      {5, {0xEA, 0x6A, 0x6A, 0x6E, 0xEE, 0xAE, 0xAA, 0xAE, 0xBE, 0xBA, 0xBE}},
  };
  // value written, the two data bytes, the value on the output
  struct ValueCase {
    int32_t value;
    uint8_t first, second;
    uint16_t output;
  };
  const ValueCase values[] = {
      {0x9AB, 0x9A, 0xB0, 0x9AB}, {5000, 0xFF, 0xF0, 4095}, {4095, 0xFF, 0xF0, 4095},
      {-7, 0x00, 0x00, 0},        {15, 0x00, 0xF0, 15},
  };
  for (const ChannelCase& c : channels) {
    for (const ValueCase& v : values) {
      const uint16_t control = c.channel <= 2 ? 0x1300 : 0x1380;
      const uint16_t data = static_cast<uint16_t>(control + 1);
      const uint8_t* b = c.control;
      Pc().bus.StartTrace();
      Pc().bus.ClearTrace();
      WriteDac(v.value, c.channel);
      EXPECT_EQ(TraceLines(), (Lines{Out(control, b[0]), Out(control, b[1]), Out(data, v.first),
                                     Out(control, b[2]), Out(control, b[3]), Out(control, b[4]),
                                     Out(control, b[5]), Out(data, v.second), Out(control, b[6]),
                                     Out(control, b[7]), Out(control, b[8]), Out(control, b[9]),
                                     Out(control, b[10])}))
          << "channel " << int(c.channel) << " value " << v.value;
      EXPECT_EQ(Dac(c.channel), v.output) << "channel " << int(c.channel);
    }
  }
  // The other board's outputs were left alone by each write.
  EXPECT_EQ(Loads(0), 5);
  EXPECT_EQ(Loads(5), 5);
}

struct ConversionCase {
  const char* name;
  int component;
  double setFlow, perUnit, offset;
  int32_t noFlow;
  bool regulated;
  uint16_t output;  // on the DAC (0 and no write when not regulated)
  double dacValue;  // kept in the regulation state (truncated to compare)
  uint8_t portBit;  // bit of port 320h with head 1 active
};

TEST_F(SetFlowOutputTest, SetFlowThroughTheServoBlock) {
  // DAC value = set flow x per unit / 1000 + offset; 8192 and 3.5 keep the figures exact
  // enough to read: 0.2 -> 5.1384, 0.25 -> 5.548, 100 -> 822.7.
  const ConversionCase cases[] = {
      {"0.19 takes the no-flow value", 1, 0.19, 8192, 3.5, 777, true, 777, 777, 0},
      {"exactly 0.2 takes the formula, no regulation bit", 1, 0.2, 8192, 3.5, 777, true, 5, 5, 0},
      {"above 0.2 is regulated", 2, 0.25, 8192, 3.5, 777, true, 5, 5, 0x02},
      {"normal flow", 3, 100, 8192, 3.5, 777, true, 822, 822, 0x04},
      {"4095.7 is clamped", 1, 500, 8192, -0.3, 0, true, 4095, 4095, 0x01},
      {"-3.2 is clamped", 3, 1, 8192, -11.392, 0, true, 0, 0, 0x04},
      {"no-flow value above the range", 2, 0, 8192, 0, 5000, true, 4095, 4095, 0},
      {"no-flow value below the range", 1, 0.1, 8192, 0, -20, true, 0, 0, 0},
      {"head 2 on board 2", 5, 100, 8192, 3.5, 777, true, 822, 822, 0},
      {"not regulated: nothing written", 4, 100, 8192, 3.5, 777, false, 0, 0, 0},
  };
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    plant = sim::InstallPlant(Pc());
    const int k = c.component;
    Regulate(k, c.regulated);
    Servo(k).DacPerFlowUnit = c.perUnit;
    Servo(k).DacOffset = c.offset;
    Servo(k).DacNoFlow = c.noFlow;
    ActiveSetFlows.Flow[k] = c.setFlow;
    ActiveSetFlows.HeadActive[1] = true;
    Pc().clock.Advance(3'600'000'000'000);
    const int32_t now = platform::kit::TimeMs();
    if (k <= 3)
      OutputSetFlowsHead1();
    else
      OutputSetFlowsHead2();
    EXPECT_EQ(Loads(k - 1), c.regulated ? 1 : 0);
    EXPECT_EQ(Dac(k - 1), c.output);
    EXPECT_EQ(platform::Trunc(RegulationState[k].DacValue), int32_t(c.dacValue));
    // Every component of the head starts waiting for its first correction, regulated or not.
    const int first = k <= 3 ? 1 : 4;
    for (int j = first; j < first + 3; ++j) {
      EXPECT_EQ(RegulationState[j].State, kRegulationWaiting);
      EXPECT_EQ(testsupport::Copy(RegulationState[j].Time), now);
    }
    OutputRegulationBits();
    EXPECT_EQ(Port320(), c.portBit);
  }
}

TEST_F(SetFlowOutputTest, ClampedValuesAreKeptExactly) {
  Regulate(1);
  Servo(1).DacPerFlowUnit = 8192;
  Servo(1).DacOffset = -0.3;
  ActiveSetFlows.Flow[1] = 500;
  OutputSetFlowsHead1();
  EXPECT_EQ(RegulationState[1].DacValue, Real6(4095));
  Servo(1).DacOffset = -11.392;
  ActiveSetFlows.Flow[1] = 1;
  OutputSetFlowsHead1();
  EXPECT_TRUE(RegulationState[1].DacValue.IsZero());
}

// Heads of the shots of a mould: 0 no flows, 1 or 2 the head, 3 flows on both heads.
struct StepExpect {
  int put[2];  // shot whose set flows went out on head 1 / 2 in the step, 0 none
  bool active[2];
};
struct HeadCase {
  const char* name;
  uint16_t mould;
  int heads[3];
  StepExpect start, shot2, shot3;
};

class HeadChoiceTest : public testsupport::SetFlowTest {
 protected:
  // Component k of shot s on its head: 10s + k g/s, so the DAC shows 100s + 10k.
  void SetUpMould(const HeadCase& c) {
    services::MouldRecord& m = Mould(c.mould);
    for (int s = 1; s <= 3; ++s) {
      for (int k = 1; k <= 6; ++k) {
        const int head = k <= 3 ? 1 : 2;
        const bool used = c.heads[s - 1] == head || c.heads[s - 1] == 3;
        m.Shot(s).SetFlow[k] = used ? Real6(10 * s + k) : Real6(0);
      }
    }
    WriteMouldFile(c.mould / 100);
    for (int k = 1; k <= 6; ++k) {
      Regulate(k);
      Servo(k).DacPerFlowUnit = 10000;
      Servo(k).DacOffset = 0;
      Servo(k).DacNoFlow = 0;
    }
    cycle::CurrentMould = c.mould;
  }
  void Check(const char* step, const StepExpect& e, std::array<int, 2>& loadsBefore) {
    SCOPED_TRACE(step);
    for (int head = 1; head <= 2; ++head) {
      const int channel = head == 1 ? 0 : 3;
      const bool put = Loads(channel) != loadsBefore[head - 1];
      EXPECT_EQ(put, e.put[head - 1] != 0) << "head " << head;
      if (e.put[head - 1] != 0) {
        EXPECT_EQ(Dac(channel) / 100, e.put[head - 1]) << "head " << head;
        const int k = channel + 1;
        EXPECT_EQ(RegulationState[k].State, kRegulationWaiting);
        EXPECT_EQ(testsupport::Copy(RegulationState[k].Time), platform::kit::TimeMs());
      }
      EXPECT_EQ(ActiveSetFlows.HeadActive[head], e.active[head - 1]) << "head " << head;
      loadsBefore[head - 1] = Loads(channel);
    }
    EXPECT_EQ(Port320() & 0x07, e.active[0] ? 0x07 : 0x00);
    Pc().clock.Advance(1'000'000'000);
  }
};

TEST_F(HeadChoiceTest, WhichShotGoesOutOnWhichHead) {
  const HeadCase cases[] = {
      {"head 1, head 2, head 1",
       7,
       {1, 2, 1},
       {{1, 2}, {true, true}},
       {{3, 0}, {true, true}},
       {{0, 0}, {true, false}}},
      {"all shots on head 1",
       7,
       {1, 1, 1},
       {{1, 0}, {true, false}},
       {{2, 0}, {true, false}},
       {{3, 0}, {true, false}}},
      {"head 2, then head 1",
       1234,
       {2, 1, 0},
       {{2, 1}, {true, true}},
       {{0, 0}, {true, false}},
       {{0, 0}, {false, false}}},
      {"shot 1 on both heads counts as head 2",
       7,
       {3, 0, 0},
       {{0, 1}, {false, true}},
       {{0, 0}, {false, false}},
       {{0, 0}, {false, false}}},
      {"head 2 only",
       255,
       {2, 0, 0},
       {{0, 1}, {false, true}},
       {{0, 0}, {false, false}},
       {{0, 0}, {false, false}}},
      {"mould 0 puts shot 1 out on both heads",
       0,
       {3, 2, 0},
       {{1, 1}, {true, true}},
       {{0, 2}, {true, true}},
       {{0, 0}, {true, false}}},
  };
  for (const HeadCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    plant = sim::InstallPlant(Pc());
    file = std::make_unique<services::FormDataFile>();
    SetUpMould(c);
    std::array<int, 2> loads{};
    StartSetPoints();
    Check("start", c.start, loads);
    SetPointsShot2();
    Check("shot 2", c.shot2, loads);
    SetPointsShot3();
    Check("shot 3", c.shot3, loads);
  }
}

TEST_F(HeadChoiceTest, AShotWithoutFlowsKeepsItsHead) {
  services::MouldRecord& m = Mould(12);
  m.Shot1.SetFlow[2] = 5;
  m.Shot2.SetFlow[1] = 0.05;  // 0.05 + 0.05: not above 0.1
  m.Shot2.SetFlow[3] = 0.05;
  m.Shot3.SetFlow[4] = 0.1;
  m.Shot3.SetFlow[1] = 0.2;  // both heads: the entry ends as 2
  m.Shot3.SetFlow[6] = 0.05;
  m.Shot3.SetFlow[5] = 0.06;
  WriteMouldFile();
  cycle::CurrentMould = 12;
  HeadsPerShot[1] = 2;
  HeadsPerShot[2] = 2;
  HeadsPerShot[3] = 1;
  AssignHeadsToShots();
  EXPECT_EQ(HeadsPerShot[1], 1);
  EXPECT_EQ(HeadsPerShot[2], 2);
  EXPECT_EQ(HeadsPerShot[3], 2);
  // The working copy is the mould's record.
  EXPECT_EQ(CurrentMouldRecord.Shot1.SetFlow[2], Real6(5));
  // StartSetPoints clears the entries first.
  m.Shot3 = services::ShotBlock{};
  WriteMouldFile();
  services::InitMouldPages(services::MouldPages);
  StartSetPoints();
  EXPECT_EQ(HeadsPerShot[2], 0);
  EXPECT_EQ(HeadsPerShot[3], 0);
}

TEST_F(SetFlowOutputTest, ComponentMaskAndPort320) {
  services::MouldRecord& m = Mould(3);
  m.Shot1.SetFlow[1] = 0.03;  // 0.03 + 0.03 + 0.03: not above 0.1
  m.Shot2.SetFlow[1] = 0.03;
  m.Shot3.SetFlow[1] = 0.03;
  m.Shot3.SetFlow[2] = 0.5;  // only in shot 3
  m.Shot1.SetFlow[3] = 0.06;
  m.Shot2.SetFlow[3] = 0.05;
  m.Shot2.SetFlow[5] = 12;
  m.Shot1.SetFlow[6] = 40;
  WriteMouldFile();
  cycle::CurrentMould = 3;
  const uint8_t mask = ComponentMask();
  EXPECT_EQ(mask, 0x36);  // components 2, 3, 5, 6

  Pc().bus.StartTrace();
  OutputComponentMask(mask);
  EXPECT_EQ(TraceLines(), (Lines{"out 0320 30"}));  // components 4-6 have no bits
  OutputComponentMask(0x01);
  EXPECT_EQ(ComponentPortShadow, 0x38);
  OutputComponentMask(0xFF);  // bits 6 and 7 stay 0
  EXPECT_EQ(Port320(), 0x38);

  // The regulation bits replace bits 0-2 and keep the mask.
  ActiveSetFlows.HeadActive[1] = true;
  ActiveSetFlows.Flow[1] = 0.21;
  ActiveSetFlows.Flow[2] = 0.2;
  ActiveSetFlows.Flow[3] = 7;
  ActiveSetFlows.Flow[4] = 7;
  OutputRegulationBits();
  EXPECT_EQ(Port320(), 0x3D);
  ActiveSetFlows.HeadActive[1] = false;
  OutputRegulationBits();
  EXPECT_EQ(Port320(), 0x38);
  EXPECT_EQ(plant->outputPort.Writes(), 5);
}

}  // namespace
