// A PC with the simulated plant (DAC boards and port 320h among its devices), the
// flow-counter cards set up, and the mould files that the set-point routines page in.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cycle/cycle_variables.h"
#include "machine/flow_cards.h"
#include "machine/set_flow_output.h"
#include "platform/pascal/real6.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace testsupport {

class SetFlowTest : public PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    machine::InitFlowCards();
    file = std::make_unique<services::FormDataFile>();
  }

  services::MouldRecord& Mould(int mould) { return file->Moulds[mould % 100]; }
  // Writes the moulds set up so far as mould file n (moulds 100n..100n+99).
  void WriteMouldFile(int n = 0) {
    WriteFile("Formda" + std::to_string(n) + ".dat",
              std::string(reinterpret_cast<const char*>(file.get()), sizeof(*file)));
  }
  static void Regulate(int component, bool on = true) {
    services::ConfigRecord.Components[component].Regulated = on ? 1 : 0;
  }
  static services::ServoBlock& Servo(int component) {
    return services::ServoParameters.Components[component];
  }
  uint16_t Dac(int channel) const { return plant->dacBoards.Output(channel); }
  int Loads(int channel) const { return plant->dacBoards.Loads(channel); }
  uint8_t Port320() const { return plant->outputPort.Lines(); }

  std::unique_ptr<services::FormDataFile> file;
};

}  // namespace testsupport
