// Test fixture: the collector after its configuration load on the sample working directory,
// with the simulated plant on the PC's bus and its PLC on the serial lines, and the process
// screen drawn.
#pragma once

#include <memory>

#include "apps/sample_workdir.h"
#include "cycle/config_load.h"
#include "cycle/process_screen.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace testsupport {

class CollectorTest : public PlantTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    apps::FillSampleWorkDir();
    Restart();
    InstallPlant();
    cycle::LoadConfiguration();
    cycle::DrawProcessScreen();
  }
};

}  // namespace testsupport
