#include "machine/flow_cards.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "cycle/command_line.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using machine::FlowCard1OutputShadow;
using machine::StrobeLatch;

class FlowCardsTest : public testsupport::PlantTest {
 protected:
};

TEST_F(FlowCardsTest, InitWritesEachParameterBlockTwiceWithPauses) {
  services::ConfigRecordType& config = services::ConfigRecord;
  for (int k = 1; k <= 6; ++k) config.Components[k].FlowMode = static_cast<uint8_t>(0x10 + k);
  config.FlowCardParameter20 = 0x5A;  // byte 131
  config.FlowCardParameter22 = 0xA5;  // byte 271
  config.FlowCard2Present = 0;        // card 2 is set up all the same

  const std::vector<std::string> card1 = {"memw D800:0000 11", "memw D800:0001 12",
                                          "memw D800:0002 13", "memw D800:0020 5A",
                                          "memw D800:0022 A5", "memw D800:0003 01"};
  const std::vector<std::string> card2 = {"memw D900:0000 14", "memw D900:0001 15",
                                          "memw D900:0002 16", "memw D900:0020 5A",
                                          "memw D900:0022 A5", "memw D900:0003 01"};
  std::vector<std::string> expected;
  for (const auto* block : {&card1, &card1, &card2, &card2})
    expected.insert(expected.end(), block->begin(), block->end());

  for (int call = 0; call < 2; ++call) {
    Pc().bus.StartTrace();
    int64_t start = Pc().clock.Now();
    machine::InitFlowCards();
    EXPECT_EQ(TraceLines(), expected) << "call " << call;
    // Three 100 ms pauses, none after the last block; 24 window writes of 1 us.
    EXPECT_EQ(Pc().clock.Now() - start, 300 * platform::kNsPerMs + 24 * platform::kNsPerUs);
    // The pauses lie between the blocks.
    const auto& trace = Pc().bus.Trace();
    for (int b = 1; b < 4; ++b)
      EXPECT_GE(trace[6 * b].time - trace[6 * b - 1].time, 100 * platform::kNsPerMs);
  }
  EXPECT_EQ(plant->flowCard2.ModeByte(3), 0x16);
  EXPECT_EQ(plant->flowCard1.ParameterBlocks(), 4);

  EXPECT_EQ(machine::FlowCard1Base.segment, 0xD800);
  EXPECT_EQ(machine::FlowCard1Output.offset, 0x400);
  EXPECT_EQ(machine::FlowCard2Input.segment, 0xD900);
  EXPECT_EQ(machine::FlowCard2Input.offset, 0x800);
}

// Each single-bit test reads one byte once and is true exactly when its bit reads 0,
// whatever the other bits are.
TEST_F(FlowCardsTest, InputBitTable) {
  struct Case {
    const char* name;
    std::function<bool()> test;
    int card;
    bool second;  // +400h instead of +800h
    int bit;
  };
  const std::vector<Case> cases = {
      {"StrobeInput", machine::StrobeInput, 1, false, 0},
      {"FlowCardInput1", machine::FlowCardInput1, 1, false, 1},
      {"FlowCardInput2", machine::FlowCardInput2, 1, false, 2},
      {"FlowCardInput3", machine::FlowCardInput3, 1, false, 3},
      {"FlowCardInput4", machine::FlowCardInput4, 1, false, 4},
      {"FlowCardInput6", machine::FlowCardInput6, 1, false, 6},
      {"HeadInput5(1)", [] { return machine::HeadInput5(1); }, 1, false, 5},
      {"HeadInput7(1)", [] { return machine::HeadInput7(1); }, 1, false, 7},
      {"HeadInput5(2)", [] { return machine::HeadInput5(2); }, 2, false, 5},
      {"HeadInput7(2)", [] { return machine::HeadInput7(2); }, 2, false, 7},
      {"OutputBit6Clear", machine::OutputBit6Clear, 1, true, 6},
      {"OutputBit7Clear", machine::OutputBit7Clear, 1, true, 7},
  };
  machine::InitFlowCards();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (bool active : {true, false}) {
      // The bit under test as given, every other bit of the byte the opposite.
      for (int b = 0; b < 8; ++b) {
        bool bitActive = (b == c.bit) ? active : !active;
        if (c.second) continue;
        DosingMachine().SetFlowCardInput(c.card, b, bitActive);
      }
      if (c.second) {
        // +400h of card 1 reads the complement of the position byte.
        uint8_t position = static_cast<uint8_t>(active ? (1u << c.bit) : ~(1u << c.bit));
        DosingMachine().SetPosition(position);
      }
      Pc().bus.StartTrace();
      EXPECT_EQ(c.test(), active);
      char expected[32];
      snprintf(expected, sizeof expected, "memr D%d00:%04X", c.card == 1 ? 8 : 9,
               c.second ? 0x400 : 0x800);
      ASSERT_EQ(TraceLines().size(), 1u);
      EXPECT_EQ(TraceLines()[0].substr(0, 14), expected);
    }
  }
}

TEST_F(FlowCardsTest, StrobeEdgeTable) {
  // Input level per call (true = active) and the result expected outside office mode.
  const std::vector<bool> level = {false, true, true, true, false, true, true, false, false, true};
  const std::vector<bool> reported = {false, true,  false, false, false,
                                      true,  false, false, false, true};
  const std::vector<bool> latch = {false, true, true, true, false, true, true, false, false, true};
  machine::InitFlowCards();
  for (uint8_t office : {0, 1}) {
    SCOPED_TRACE(office ? "office mode" : "normal");
    cycle::KontorFlag = office;
    StrobeLatch = false;
    for (size_t i = 0; i < level.size(); ++i) {
      DosingMachine().SetStrobe(level[i]);
      EXPECT_EQ(machine::StrobeReceived(), office ? false : reported[i]) << "call " << i;
      EXPECT_EQ(StrobeLatch, latch[i]) << "call " << i;
    }
  }
  // Clearing the latch makes a strobe that stays active count as a new one.
  cycle::KontorFlag = 0;
  DosingMachine().SetStrobe(true);
  EXPECT_FALSE(machine::StrobeReceived());
  StrobeLatch = false;
  EXPECT_TRUE(machine::StrobeReceived());
  EXPECT_FALSE(machine::StrobeReceived());
}

TEST_F(FlowCardsTest, OutputsRewriteTheWholeShadow) {
  machine::InitFlowCards();
  const std::vector<std::function<void(bool)>> outputs = {
      machine::SetFlowCardOutput2, machine::SetFlowCardOutput3, machine::SetFlowCardOutput4,
      machine::SetFlowCardOutput5, machine::SetFlowCardOutput6, machine::SetFlowCardOutput7};
  // Every output on in turn, then off in turn: the shadow and the card follow bit by bit.
  uint8_t expected = 0;
  Pc().bus.StartTrace();
  std::vector<std::string> lines;
  for (int n = 2; n <= 7; ++n) {
    outputs[n - 2](true);
    expected = static_cast<uint8_t>(expected | (1u << n));
    EXPECT_EQ(FlowCard1OutputShadow, expected);
    char line[32];
    snprintf(line, sizeof line, "memw D800:0400 %02X", expected);
    lines.push_back(line);
  }
  for (int n = 2; n <= 7; ++n) {
    outputs[n - 2](false);
    expected = static_cast<uint8_t>(expected & ~(1u << n));
    EXPECT_EQ(FlowCard1OutputShadow, expected);
    char line[32];
    snprintf(line, sizeof line, "memw D800:0400 %02X", expected);
    lines.push_back(line);
  }
  EXPECT_EQ(TraceLines(), lines);

  // Output 4 on, then output 6 off: bit 4 stays; a bit set from outside is kept too.
  FlowCard1OutputShadow = 0x01;
  Pc().bus.StartTrace();
  machine::SetFlowCardOutput4(true);
  machine::SetFlowCardOutput6(false);
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"memw D800:0400 11", "memw D800:0400 11"}));
  EXPECT_EQ(plant->flowCard1.OutputLatch(), 0x11);
  EXPECT_EQ(plant->flowCard2.OutputLatch(), 0x00);
}

TEST_F(FlowCardsTest, Output3KeepsItsLastArgument) {
  machine::InitFlowCards();
  machine::SetFlowCardOutput3(true);
  EXPECT_TRUE(machine::FlowCardOutput3State);
  machine::SetFlowCardOutput5(false);
  EXPECT_TRUE(machine::FlowCardOutput3State);
  machine::SetFlowCardOutput3(false);
  EXPECT_FALSE(machine::FlowCardOutput3State);
  EXPECT_EQ(FlowCard1OutputShadow, 0x00);
}

}  // namespace
