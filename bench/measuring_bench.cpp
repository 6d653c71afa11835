// One measuring pass of the collector on the simulated plant, and single accesses to the
// card registers the pass uses. Every bus access is 1 us of PC time, so a pass's host time
// beside the PC time its accesses cost says what share of a core the measuring takes; the
// pass's fixed waits (7 ms a conversion, 16 conversions) are not counted as bus time.
//
//   build/bench/bench_measuring
//
// Figures of a pass: "bus_us" the PC time of its accesses (ports, card windows and video
// memory), "cpu_share_%" its host CPU time as a share of that.
#include <benchmark/benchmark.h>

#include "bench/bench_collector.h"
#include "cycle/cycle_variables.h"
#include "cycle/limits.h"
#include "cycle/measuring_pass.h"
#include "machine/set_flow_output.h"

namespace {

using bench::ThreadCpuNs;

constexpr int64_t kPassWaitsNs = 16 * 7 * platform::kNsPerMs;

// The collector with the sample working directory loaded, and mould 1's first shot set up on
// head 1: its set flows out on the DAC boards and its bands computed.
struct CollectorPc : bench::BenchCollector {
  CollectorPc() : BenchCollector("bench-measuring") {
    LoadSample();
    cycle::CurrentMould = 1;
    cycle::CurrentShot = 1;
    cycle::CurrentHead = 1;
    machine::StartSetPoints();
    cycle::ComputeShotLimits(1);
    for (int i = 0; i < 8; ++i) cycle::MeasureAndShowActualValues();  // the means settle
  }
};

void MeasuringPass(benchmark::State& state) {
  CollectorPc c;
  const int64_t before = c.pc->clock.Now();
  cycle::MeasureAndShowActualValues();
  const int64_t busNs = c.pc->clock.Now() - before - kPassWaitsNs;

  const int64_t cpuStart = ThreadCpuNs();
  for (auto _ : state) cycle::MeasureAndShowActualValues();
  const int64_t cpuNs = ThreadCpuNs() - cpuStart;
  state.counters["bus_us"] = static_cast<double>(busNs) / platform::kNsPerUs;
  state.counters["cpu_share_%"] =
      100.0 * static_cast<double>(cpuNs) / (static_cast<double>(state.iterations()) * busNs);
}
BENCHMARK(MeasuringPass);

// The registers of one pass: the analog converter's control and result port, the timer's
// counter 2, flow-counter card 1's busy byte and a count.
void AnalogControlWrite(benchmark::State& state) {
  CollectorPc c;
  for (auto _ : state) platform::Out8(0x300, 0x7A);
}
BENCHMARK(AnalogControlWrite);

void AnalogResultRead(benchmark::State& state) {
  CollectorPc c;
  for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x300));
}
BENCHMARK(AnalogResultRead);

void TimerCounterRead(benchmark::State& state) {
  CollectorPc c;
  for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x316));
}
BENCHMARK(TimerCounterRead);

void FlowCardBusyByte(benchmark::State& state) {
  CollectorPc c;
  for (auto _ : state) benchmark::DoNotOptimize(platform::MemRead8(0xD800, 0x21));
}
BENCHMARK(FlowCardBusyByte);

void FlowCardCountByte(benchmark::State& state) {
  CollectorPc c;
  for (auto _ : state) benchmark::DoNotOptimize(platform::MemRead8(0xD800, 0x04));
}
BENCHMARK(FlowCardCountByte);

}  // namespace

BENCHMARK_MAIN();
