// Test fixture with the simulated plant on the PC's bus (flow-counter cards, head I/O
// cards, DAC boards, output port and the PLC on the simulated serial lines). The plant goes
// before the PC at the end of each test.
#pragma once

#include <memory>

#include "sim/plant.h"
#include "tests/support/pc_test.h"

namespace testsupport {

class PlantTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    InstallPlant();
  }
  // Puts a new plant on the current PC's bus (the old one goes first); from then on every
  // access must find a device that answers it.
  void InstallPlant() {
    plant.reset();
    plant = sim::InstallPlant(Pc());
    everyAccessAnswered_ = true;
  }
  void TearDown() override {
    plant.reset();
    PcTest::TearDown();
  }
  sim::DosingMachine& DosingMachine() { return plant->dosingMachine; }

  std::unique_ptr<sim::Plant> plant;
};

}  // namespace testsupport
