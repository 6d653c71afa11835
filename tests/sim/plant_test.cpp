#include "sim/plant.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"

namespace {

class PlantTest : public testsupport::PcTest {};

TEST_F(PlantTest, CardsAppearOnTheBusAndLeaveWithThePlant) {
  // Without a plant the windows and ports float high and writes are lost.
  EXPECT_EQ(platform::MemRead8(0xD800, 0x21), 0xFF);
  EXPECT_EQ(platform::In8(0x304), 0xFF);
  {
    std::unique_ptr<sim::Plant> plant = sim::InstallPlant(Pc());
    EXPECT_EQ(platform::MemRead8(0xD800, 0x21), 0x00);  // busy byte: ready
    EXPECT_EQ(platform::MemRead8(0xD900, 0x21), 0x00);
    EXPECT_EQ(platform::In8(0x304), 0xFF);  // no input active
    EXPECT_EQ(platform::In8(0x384), 0xFF);
    plant->dosingMachine.SetOpenRequest(2, true);
    EXPECT_EQ(platform::In8(0x384), 0xF7);
    EXPECT_EQ(platform::In8(0x318), 0xFF);  // past the card's registers
    EXPECT_EQ(platform::MemRead8(0xDA00, 0x00), 0xFF);
  }
  EXPECT_EQ(platform::MemRead8(0xD800, 0x21), 0xFF);
  EXPECT_EQ(platform::In8(0x384), 0xFF);
}

// A plant that outlives its PC (a fixture member after the teardown) leaves the bus
// alone.
TEST_F(PlantTest, PlantMayOutliveItsMachine) {
  std::unique_ptr<sim::Plant> plant = sim::InstallPlant(Pc());
  Restart();
  EXPECT_EQ(platform::In8(0x304), 0xFF);  // the new PC has no plant
  plant.reset();
  plant = sim::InstallPlant(Pc());
  EXPECT_EQ(platform::MemRead8(0xD800, 0x21), 0x00);
}

}  // namespace
