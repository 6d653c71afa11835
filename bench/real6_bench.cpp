// Host cost of the 6-byte Real: each operation alone, the conversions, and one step of the
// deviation statistics as the history viewer takes it for every record of a scan.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/pascal/real6.h"

namespace {

using platform::Real6;

// Operands of all sizes and signs, made once; the loops walk them so that no result is a
// constant the compiler could keep.
const std::vector<Real6>& Operands() {
  static const std::vector<Real6> values = [] {
    std::vector<Real6> v;
    uint64_t seed = 12345;
    for (int i = 0; i < 1024; ++i) {
      seed = seed * 6364136223846793005ull + 1442695040888963407ull;
      double x = static_cast<double>(seed >> 11) / 9007199254740992.0 * 2000.0 - 1000.0;
      v.emplace_back(x == 0 ? 1.0 : x);
    }
    return v;
  }();
  return values;
}

template <class Op>
void Binary(benchmark::State& state, Op op) {
  const auto& v = Operands();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(op(v[i & 1023], v[(i + 7) & 1023]));
    ++i;
  }
}

void Add(benchmark::State& state) {
  Binary(state, [](const Real6& a, const Real6& b) { return a + b; });
}
void Subtract(benchmark::State& state) {
  Binary(state, [](const Real6& a, const Real6& b) { return a - b; });
}
void Multiply(benchmark::State& state) {
  Binary(state, [](const Real6& a, const Real6& b) { return a * b; });
}
void Divide(benchmark::State& state) {
  Binary(state, [](const Real6& a, const Real6& b) { return a / b; });
}
void Compare(benchmark::State& state) {
  Binary(state, [](const Real6& a, const Real6& b) { return a < b; });
}
BENCHMARK(Add);
BENCHMARK(Subtract);
BENCHMARK(Multiply);
BENCHMARK(Divide);
BENCHMARK(Compare);

void FromDouble(benchmark::State& state) {
  double x = 0.1234567;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Real6(x));
    x += 1.0009765625;
  }
}
void FromLongint(benchmark::State& state) {
  int32_t n = 1;
  for (auto _ : state) {
    benchmark::DoNotOptimize(Real6(n));
    n = n * 3 + 1;
  }
}
void ToDouble(benchmark::State& state) {
  const auto& v = Operands();
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(v[i++ & 1023].ToDouble());
}
void RoundAndTrunc(benchmark::State& state) {
  const auto& v = Operands();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(platform::Round(v[i & 1023]));
    benchmark::DoNotOptimize(platform::Trunc(v[i & 1023]));
    ++i;
  }
}
BENCHMARK(FromDouble);
BENCHMARK(FromLongint);
BENCHMARK(ToDouble);
BENCHMARK(RoundAndTrunc);

// One record of the deviation run: the deviation in per cent of the reference, its column
// on a 640-pixel axis, the sum and the square sum.
void DeviationStep(benchmark::State& state) {
  const auto& v = Operands();
  Real6 sum = 0, squares = 0, average = 1.5;
  const Real6 half = 319.5, deviation = 5;
  std::size_t i = 0;
  for (auto _ : state) {
    Real6 reference = Abs(v[i & 1023]) + Real6(0.01);
    Real6 dev = (v[(i + 3) & 1023] - reference) / reference * 100;
    int32_t column = platform::Round(dev * half / deviation + half);
    sum += dev;
    squares += platform::Sqr(dev - average);
    benchmark::DoNotOptimize(column);
    if ((++i & 1023) == 0) sum = squares = 0;
  }
  benchmark::DoNotOptimize(sum);
  benchmark::DoNotOptimize(squares);
}
BENCHMARK(DeviationStep);

}  // namespace

BENCHMARK_MAIN();
