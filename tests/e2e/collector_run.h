// Test fixture of the end-to-end cycle scenarios: trovald's main block on virtual time, on
// the sample working directory, with the simulated plant's cycle sequence and its PLC on
// COM1, keys from a key script.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/backend/backend.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/pc_test.h"

namespace testsupport {

class CollectorRunTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    apps::FillSampleWorkDir();
  }
  void TearDown() override {
    plant.reset();
    PcTest::TearDown();
  }
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.args = args_;
    o.programPath = "C:\\TROVALD.EXE";
    return o;
  }
  // Starts trovald with the key script and the plant's cycles, the first strobe the given
  // time after the start; the exit code, or -1 when the run ended waiting for a key the
  // script no longer had. The plant is ready for inspection afterwards; `before` may plan
  // more of the plant before the run.
  int RunCollector(const std::string& keys, std::vector<sim::CyclePlan> cycles,
                   int64_t firstStrobeNs, const std::function<void(sim::Plant&)>& before = {}) {
    plant.reset();
    Restart({{"KEYS", keys}});
    plant = sim::InstallPlant(Pc());
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    plant->sequencer.Run(std::move(cycles), Pc().clock.Now() + firstStrobeNs);
    if (before) before(*plant);
    try {
      return RunUntilHalt([] { cycle::MainBlock(); });
    } catch (const platform::KeyScriptExhausted&) {
      return -1;
    }
  }

  std::vector<std::string> args_;
  std::unique_ptr<sim::Plant> plant;
};

}  // namespace testsupport
