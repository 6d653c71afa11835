// The simulated plant with its cards set up, and a mould file the cycle pages in: the
// ground of the measuring tests (flows, analog inputs, the shot time, the limits and the
// mould values display).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cycle/cycle_variables.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/set_flow_output.h"
#include "platform/pascal/real6.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "tests/support/plant_test.h"

namespace testsupport {

class MeasuringTest : public PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    machine::InitFlowCards();
    machine::InitIoCards();
    file = std::make_unique<services::FormDataFile>();
  }

  static services::ConfigRecordType& Config() { return services::ConfigRecord; }
  static services::ComponentConfig& Component(int k) {
    return services::ConfigRecord.Components[k];
  }
  static services::ToleranceRecordType& Tolerance() { return services::ToleranceRecord; }
  static services::SystemRecordType& System() { return services::SystemRecord; }

  services::MouldRecord& Mould(int mould) { return file->Moulds[mould % 100]; }
  // Writes the moulds set up so far as mould file 0 (read again into the page) and makes the
  // mould the cycle's mould at the shot and head given, with the cycle's copy of its record taken.
  void UseMould(uint16_t mould = 1, uint8_t shot = 1, uint8_t head = 1) {
    WriteFile("Formda0.dat", std::string(reinterpret_cast<const char*>(file.get()), sizeof(*file)));
    services::InitMouldPages(services::MouldPages);
    cycle::CurrentMould = mould;
    cycle::CurrentShot = shot;
    cycle::CurrentHead = head;
    machine::CurrentMouldRecord = Mould(mould);
  }

  std::unique_ptr<services::FormDataFile> file;
};

// Reals compared by value with a tolerance a Real's 40 bits leave for a few operations.
inline ::testing::AssertionResult Near(const platform::Real6& actual, double expected) {
  double a = actual.ToDouble();
  double diff = a - expected;
  if (diff < 0) diff = -diff;
  double scale = expected < 0 ? -expected : expected;
  if (diff <= 1e-9 * (scale > 1 ? scale : 1)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " is not " << expected;
}

}  // namespace testsupport
