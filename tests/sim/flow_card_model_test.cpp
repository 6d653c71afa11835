#include "sim/flow_card_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using platform::MemRead8;
using platform::MemWrite8;

class FlowCardModelTest : public testsupport::PlantTest {
 protected:
  static uint16_t Segment(int card) { return card == 1 ? 0xD800 : 0xD900; }
  void SetModes(int card, uint8_t m1, uint8_t m2, uint8_t m3) {
    MemWrite8(Segment(card), 0x00, m1);
    MemWrite8(Segment(card), 0x01, m2);
    MemWrite8(Segment(card), 0x02, m3);
    MemWrite8(Segment(card), 0x03, 1);
  }
  // Channel count as the collector reads it: high byte first.
  uint16_t ReadCount(int card, int channel) {
    uint16_t at = static_cast<uint16_t>(0x04 + 2 * (channel - 1));
    uint8_t high = MemRead8(Segment(card), at);
    uint8_t low = MemRead8(Segment(card), static_cast<uint16_t>(at + 1));
    return static_cast<uint16_t>(high << 8 | low);
  }
};

TEST_F(FlowCardModelTest, CountsFollowTheSetFlows) {
  SetModes(1, 0, 0, 0);
  SetModes(2, 1, 1, 0);
  for (int k = 1; k <= 6; ++k) DosingMachine().SetSetFlow(k, 10.0 * k);
  // Mode 0: 10 counts per g/s; the period modes: 100000 / flow.
  EXPECT_EQ(ReadCount(1, 1), 100);
  EXPECT_EQ(ReadCount(1, 2), 200);
  EXPECT_EQ(ReadCount(1, 3), 300);
  EXPECT_EQ(ReadCount(2, 1), 2500);
  EXPECT_EQ(ReadCount(2, 2), 2000);
  EXPECT_EQ(ReadCount(2, 3), 600);
  // A count above 255 shows that the high byte comes first.
  DosingMachine().SetSetFlow(1, 123.4);
  EXPECT_EQ(MemRead8(0xD800, 0x04), 0x04);
  EXPECT_EQ(MemRead8(0xD800, 0x05), 0xD2);  // 1234 = 04D2h

  DosingMachine().SetFlowResponse(2, 0.9, 1.0);  // this component runs 10 % short, plus 1 g/s
  EXPECT_EQ(ReadCount(1, 2), 190);
  DosingMachine().SetSetFlow(4, 0);
  EXPECT_EQ(ReadCount(2, 1), 0);  // no flow: no period
  DosingMachine().SetPumps(false);
  EXPECT_EQ(ReadCount(1, 3), 0);
  plant->flowCard1.SetFixedCount(3, 250);
  EXPECT_EQ(ReadCount(1, 3), 250);
}

TEST_F(FlowCardModelTest, SetFlowsComeFromTheSource) {
  struct Ramp : sim::SetFlowSource {
    double SetFlow(int component) override { return component == 5 ? value : 0; }
    double value = 0;
  } ramp;
  SetModes(2, 0, 0, 0);
  DosingMachine().UseFlowSource(&ramp);
  ramp.value = 42.0;
  EXPECT_EQ(ReadCount(2, 2), 420);
  ramp.value = 7.5;
  EXPECT_EQ(ReadCount(2, 2), 75);
  DosingMachine().UseFlowSource(nullptr);  // back to the settable table
  EXPECT_EQ(ReadCount(2, 2), 0);
}

TEST_F(FlowCardModelTest, WrittenAndReadRegistersAreApart) {
  DosingMachine().SetPosition(0x2C);
  MemWrite8(0xD800, 0x400, 0x5A);
  EXPECT_EQ(plant->flowCard1.OutputLatch(), 0x5A);
  EXPECT_EQ(DosingMachine().FlowCardOutput(1), 0x5A);
  EXPECT_EQ(MemRead8(0xD800, 0x400), 0xD3);  // the complement of the position
  DosingMachine().SetFurther(true);
  EXPECT_EQ(MemRead8(0xD800, 0x400), 0x93);
  EXPECT_EQ(MemRead8(0xD900, 0x400), 0xFF);

  MemWrite8(0xD800, 0x20, 0x11);
  MemWrite8(0xD800, 0x22, 0x22);
  EXPECT_EQ(plant->flowCard1.Parameter20(), 0x11);
  EXPECT_EQ(plant->flowCard1.Parameter22(), 0x22);
  for (uint16_t offset : {0x00, 0x01, 0x02, 0x03, 0x20, 0x22, 0x10, 0xFFF})
    EXPECT_EQ(MemRead8(0xD800, offset), 0xFF) << offset;
  MemWrite8(0xD800, 0x04, 0x12);  // a count cannot be written
  EXPECT_EQ(ReadCount(1, 1), 0);

  // Active-low inputs of both cards.
  EXPECT_EQ(MemRead8(0xD800, 0x800), 0xFF);
  DosingMachine().SetStrobe(true);
  DosingMachine().SetMeasuringAllowed(true);
  DosingMachine().SetHeadInput5(2, true);
  DosingMachine().SetHeadInput7(2, true);
  EXPECT_EQ(MemRead8(0xD800, 0x800), 0xFA);
  EXPECT_EQ(MemRead8(0xD900, 0x800), 0x5F);
}

TEST_F(FlowCardModelTest, BusyByteScript) {
  sim::FlowCardModel& card = plant->flowCard1;
  EXPECT_EQ(MemRead8(0xD800, 0x21), 0);  // ready at once by default

  card.SetBusyReads(3);
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 3; ++i) EXPECT_NE(MemRead8(0xD800, 0x21), 0) << round << " " << i;
    EXPECT_EQ(MemRead8(0xD800, 0x21), 0);
    EXPECT_EQ(MemRead8(0xD800, 0x21), 0);  // stays ready until the counts are taken
    ReadCount(1, 1);
  }
  // A parameter block starts a new measurement too.
  EXPECT_NE(MemRead8(0xD800, 0x21), 0);
  SetModes(1, 0, 0, 0);
  for (int i = 0; i < 3; ++i) EXPECT_NE(MemRead8(0xD800, 0x21), 0);
  EXPECT_EQ(MemRead8(0xD800, 0x21), 0);

  card.SetNeverReady(true);
  int busy = 0;
  for (int i = 0; i < 24000; ++i) busy += MemRead8(0xD800, 0x21) != 0;
  EXPECT_EQ(busy, 24000);
  EXPECT_EQ(MemRead8(0xD900, 0x21), 0);  // the other card is not affected
  card.SetNeverReady(false);
  SetModes(1, 0, 0, 0);
  card.SetBusyReads(0);
  EXPECT_EQ(MemRead8(0xD800, 0x21), 0);
}

}  // namespace
