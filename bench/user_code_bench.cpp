// The cost of the users' codes: one derivation of a code (what a log-in pays for each user
// with a code, and what one guess at a copied "Bruger.dat" costs for one user), and the
// search of a log-in through eleven users with codes when the code is nobody's (the longest).
#include <benchmark/benchmark.h>

#include <string>

#include "cycle/setup/users.h"
#include "services/data_files.h"

namespace {

void OneCodeDerivation(benchmark::State& state) {
  uint8_t key[8];
  int guess = 0;
  for (auto _ : state) {
    cycle::UserCodeHash(3, std::to_string(10000000 + guess++), key);
    benchmark::DoNotOptimize(key);
  }
}

void LogInSearchOfElevenUsers(benchmark::State& state) {
  for (uint16_t u = 0; u <= cycle::kLastUser; ++u)
    cycle::SetUserCode(services::UserTable[u], u, "code" + std::to_string(u));
  for (auto _ : state) benchmark::DoNotOptimize(cycle::FindUserByCode("nobody's"));
}

}  // namespace

BENCHMARK(OneCodeDerivation)->Unit(benchmark::kMillisecond);
BENCHMARK(LogInSearchOfElevenUsers)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
