// One pass of the collector's idle loop on the simulated plant in its busiest idle state: no
// strobe, measuring-allowed off (so both heads' set points are reset in every pass), no key.
// Every bus access is 1 us of PC time, so a pass's host time beside the PC time it takes says
// what share of a core the idle collector burns, before the sleeps of the paced clock.
//
//   build/bench/bench_idle
//
// Figures: "pc_us" the PC time of a pass, "cpu_share_%" its host CPU time as a share of it.
#include <benchmark/benchmark.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "apps/sample_workdir.h"
#include "cycle/config_load.h"
#include "cycle/event_journal.h"
#include "cycle/idle_loop.h"
#include "cycle/process_screen.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"

namespace {

int64_t ThreadCpuNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<int64_t>(t.tv_sec) * platform::kNsPerSecond + t.tv_nsec;
}

// A PC as the collector's main builds it (clock unpaced here, headless screen), with the
// simulated plant idle and the sample working directory loaded.
struct IdleCollector {
  IdleCollector() {
    dir = std::filesystem::temp_directory_path() / ("bench-idle-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    platform::PcOptions options;
    options.workDir = dir.string();
    options.settings["SCREEN_DUMP"] = "";
    // A pass polls the keyboard; no key ever comes, and that is no end of the run here.
    options.settings["KEY_IDLE_LIMIT"] = "2000000000";
    pc = std::make_unique<platform::Pc>(options);
    platform::InstallPc(pc.get());
    plant = sim::InstallPlant(*pc);
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    plant->dosingMachine.SetMeasuringAllowed(false);
    apps::FillSampleWorkDir();
    cycle::LoadConfiguration();
    cycle::DrawProcessScreen();
    cycle::SystemEventTick(1);
    cycle::IdleEntry();
  }
  ~IdleCollector() {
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

void IdlePass(benchmark::State& state) {
  IdleCollector c;
  const int64_t pcStart = c.pc->clock.Now();
  const int64_t cpuStart = ThreadCpuNs();
  for (auto _ : state) benchmark::DoNotOptimize(cycle::IdlePass());
  const int64_t cpuNs = ThreadCpuNs() - cpuStart;
  const double pcNs = static_cast<double>(c.pc->clock.Now() - pcStart);
  state.counters["pc_us"] = pcNs / static_cast<double>(state.iterations()) / platform::kNsPerUs;
  state.counters["cpu_share_%"] = 100.0 * static_cast<double>(cpuNs) / pcNs;
}
BENCHMARK(IdlePass);

}  // namespace

BENCHMARK_MAIN();
