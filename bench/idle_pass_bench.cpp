// One pass of the collector's idle loop on the simulated plant in its busiest idle state: no
// strobe, measuring-allowed off (so both heads' set points are reset in every pass), no key.
// Every bus access is 1 us of PC time, so a pass's host time beside the PC time it takes says
// what share of a core the idle collector burns, before the sleeps of the paced clock.
//
//   build/bench/bench_idle
//
// Figures: "pc_us" the PC time of a pass, "cpu_share_%" its host CPU time as a share of it.
#include <benchmark/benchmark.h>

#include "bench/bench_collector.h"
#include "cycle/event_journal.h"
#include "cycle/idle_loop.h"

namespace {

using bench::ThreadCpuNs;

// The collector with the simulated plant idle and the sample working directory loaded. A
// pass polls the keyboard; no key ever comes, and that is no end of the run here.
struct IdleCollector : bench::BenchCollector {
  IdleCollector() : BenchCollector("bench-idle", {{"KEY_IDLE_LIMIT", "86400000"}}) {
    plant->dosingMachine.SetMeasuringAllowed(false);
    LoadSample();
    cycle::SystemEventTick(1);
    cycle::IdleEntry();
  }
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
