// The simulated DAC boards and output port 320h on the plant's bus: what a write sequence
// puts on a channel, the set-up byte, the set flows the PC takes from the outputs, and
// the port lines.
#include "sim/dac_board_model.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using platform::Out8;

class DacBoardModelTest : public testsupport::PlantTest {
 protected:
  // A channel load as the boards take it: the high byte on the rise of bit 2 with bit 7
  // low, the low byte with bit 6 low, the output with bit 4 high again.
  static void Load(uint16_t base, uint8_t select, uint8_t high, uint8_t low) {
    const uint8_t c = static_cast<uint8_t>(0xFC | select);
    for (uint8_t v : {uint8_t(c & 0xEF), uint8_t(c & 0x6F)}) Out8(base, v);
    Out8(base + 1, high);
    for (uint8_t v : {uint8_t(c & 0x6B), uint8_t(c & 0x6F), uint8_t(c & 0xEF), uint8_t(c & 0xAF)})
      Out8(base, v);
    Out8(base + 1, low);
    for (uint8_t v : {uint8_t(c & 0xAB), uint8_t(c & 0xAF), uint8_t(c & 0xBF), uint8_t(c & 0xBB),
                      uint8_t(c & 0xBF)})
      Out8(base, v);
  }
  sim::DacBoardModel& Dacs() { return plant->dacBoards; }
};

TEST_F(DacBoardModelTest, ALoadPutsTheValueOnTheSelectedChannel) {
  Load(0x1300, 1, 0x9A, 0xB0);
  EXPECT_EQ(Dacs().Output(1), 0x9AB);
  EXPECT_EQ(Dacs().Loads(1), 1);
  Load(0x1380, 2, 0x12, 0x3F);  // the low half of the second byte is not taken
  EXPECT_EQ(Dacs().Output(5), 0x123);
  EXPECT_EQ(Dacs().Output(2), 0);
  EXPECT_EQ(Dacs().Control(2), 0xBE);
  EXPECT_EQ(Dacs().Data(2), 0x3F);
  // Bytes without the final strobe leave the output as it was.
  Out8(0x1300, 0x6D);
  Out8(0x1301, 0x55);
  Out8(0x1300, 0x69);
  Out8(0x1300, 0x6D);
  EXPECT_EQ(Dacs().Output(1), 0x9AB);
  // Select 3 is no channel.
  Load(0x1300, 3, 0x77, 0x70);
  for (int ch = 0; ch < 6; ++ch) EXPECT_NE(Dacs().Output(ch), 0x777);
  // The boards are write only.
  EXPECT_EQ(platform::In8(0x1300), 0xFF);
  EXPECT_EQ(platform::In8(0x1381), 0xFF);
}

TEST_F(DacBoardModelTest, SetUpByteIsTakenWithBitFourHigh) {
  for (uint8_t v : {0x7C, 0x64}) Out8(0x1380, v);
  Out8(0x1381, 0x42);
  for (uint8_t v : {0x60, 0x70, 0x74, 0x7C}) Out8(0x1380, v);
  EXPECT_EQ(Dacs().SetUps(2), 1);
  EXPECT_EQ(Dacs().SetUpData(2), 0x42);
  EXPECT_EQ(Dacs().SetUps(1), 0);
  for (int ch = 0; ch < 6; ++ch) EXPECT_EQ(Dacs().Loads(ch), 0);
}

TEST_F(DacBoardModelTest, TheMachineTakesItsSetFlowsFromTheOutputs) {
  sim::DosingMachine& m = plant->dosingMachine;
  m.SetSetFlow(1, 25);
  EXPECT_DOUBLE_EQ(m.ActualFlow(1), 25);  // the settable table until the DACs are plugged in
  m.UseFlowSource(&Dacs());
  Load(0x1300, 0, 0x1F, 0x40);  // 500: 50 g/s at 0.1 g/s a step
  Dacs().SetCharacteristic(4, 0.2, 100);
  Load(0x1380, 0, 0x0A, 0x00);  // 160: (160 - 100) x 0.2
  EXPECT_DOUBLE_EQ(m.ActualFlow(1), 50);
  EXPECT_DOUBLE_EQ(m.ActualFlow(4), 12);
  Load(0x1380, 0, 0x05, 0x00);  // 80: below the zero-flow output
  EXPECT_DOUBLE_EQ(m.ActualFlow(4), 0);
  m.SetFlowResponse(1, 0.9, 1);
  EXPECT_DOUBLE_EQ(m.ActualFlow(1), 46);
  // The flow-counter card counts what the DACs ask for (10 counts a g/s).
  EXPECT_EQ(plant->flowCard1.Count(1), 460);
}

TEST_F(DacBoardModelTest, OutputPortKeepsItsLines) {
  Out8(0x320, 0x3D);
  EXPECT_EQ(plant->outputPort.Lines(), 0x3D);
  EXPECT_TRUE(plant->outputPort.Line(0));
  EXPECT_FALSE(plant->outputPort.Line(1));
  Out8(0x320, 0x08);
  EXPECT_EQ(plant->outputPort.Lines(), 0x08);
  EXPECT_EQ(plant->outputPort.Writes(), 2);
  EXPECT_EQ(platform::In8(0x320), 0xFF);
  EXPECT_EQ(platform::In8(0x321), 0xFF);  // nothing beyond the port
  ExpectUnanswered({"in 0321 -> FF"});
}

}  // namespace
