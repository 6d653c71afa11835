// Cost of one bus access on the host, on a PC built as a program builds it: clock unpaced,
// its sync listeners in, trace off. Every access is 1 us of PC time, so a polling program's
// share of a core is its host time per us of PC time: 10 ns an access is 1 % of a core.
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/pc/bus.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"

namespace {

// A device that answers every read with the same byte.
class ConstantDevice : public platform::BusDevice {
 public:
  uint8_t In8(uint16_t) override { return 0x5A; }
  uint8_t Read(uint32_t) override { return 0xA5; }
};

// The PC a program's main builds, on a headless backend; the program runner's signal check
// stands in as one more sync listener.
struct BenchPc {
  BenchPc() {
    platform::PcOptions options;
    options.settings["SCREEN_DUMP"] = "";
    pc = std::make_unique<platform::Pc>(options);
    platform::InstallPc(pc.get());
    AddProgramListener();
  }
  ~BenchPc() {
    plant.reset();
    platform::InstallPc(nullptr);
  }
  void AddProgramListener();

  std::unique_ptr<platform::Pc> pc;
  std::unique_ptr<sim::Plant> plant;
  volatile int signals = 0;
  platform::SyncListener signalCheck;
};

void BenchPc::AddProgramListener() {
  signalCheck = pc->clock.AddSyncListener([this] {
    if (signals) signals = 0;
  });
}

void ConstantPort(benchmark::State& state) {
  BenchPc b;
  ConstantDevice device;
  platform::BusRegistration ports = b.pc->bus.RegisterPorts(0x2A0, 0x2A7, &device);
  for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x2A2));
}
BENCHMARK(ConstantPort);

void ConstantWindow(benchmark::State& state) {
  BenchPc b;
  ConstantDevice device;
  platform::BusRegistration window = b.pc->bus.RegisterWindow(0xC800, 0x1000, &device);
  for (auto _ : state) benchmark::DoNotOptimize(platform::MemRead8(0xC800, 0x0123));
}
BENCHMARK(ConstantWindow);

void IoCardInputPort(benchmark::State& state) {
  BenchPc b;
  b.plant = sim::InstallPlant(*b.pc);
  for (auto _ : state) benchmark::DoNotOptimize(platform::In8(0x304));
}
BENCHMARK(IoCardInputPort);

void FlowCard1Window(benchmark::State& state) {
  BenchPc b;
  b.plant = sim::InstallPlant(*b.pc);
  for (auto _ : state) benchmark::DoNotOptimize(platform::MemRead8(0xD800, 0x0800));
}
BENCHMARK(FlowCard1Window);

}  // namespace

BENCHMARK_MAIN();
