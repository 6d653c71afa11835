// The collector as its main builds it for a benchmark (clock unpaced, headless screen), on
// the simulated plant with the DAC boards as flow source and the sample working directory
// loaded and drawn; and the thread's own CPU clock, to set a run's host time beside its PC
// time.
#pragma once

#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "apps/sample_workdir.h"
#include "cycle/config_load.h"
#include "cycle/process_screen.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"

namespace bench {

inline int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * platform::kNsPerSecond + t.tv_nsec;
}

struct BenchCollector {
  // `name` names the working directory; `settings` are added to the PC's own.
  explicit BenchCollector(const std::string& name,
                          const std::map<std::string, std::string>& settings = {}) {
    dir = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    platform::PcOptions options;
    options.workDir = dir.string();
    options.settings["SCREEN_DUMP"] = "";
    for (const auto& [key, value] : settings) options.settings[key] = value;
    pc = std::make_unique<platform::Pc>(options);
    platform::InstallPc(pc.get());
    plant = sim::InstallPlant(*pc);
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
  }
  // The sample working directory written and loaded, the process screen drawn.
  void LoadSample() {
    apps::FillSampleWorkDir();
    cycle::LoadConfiguration();
    cycle::DrawProcessScreen();
  }
  ~BenchCollector() {
    plant.reset();
    platform::InstallPc(nullptr);
    pc.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }

  std::filesystem::path dir;
  std::unique_ptr<platform::Pc> pc;
  std::unique_ptr<sim::Plant> plant;
};

}  // namespace bench
