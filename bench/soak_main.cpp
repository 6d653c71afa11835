// The soak program: trovald on the simulated plant for a number of cycles (100000 by
// default), then its figures.   soak [cycles] [folder]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/cycle_soak.h"

int main(int argc, char** argv) {
  const int cycles = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (cycles < 1) {
    std::fprintf(stderr, "soak: the number of cycles must be 1 or more\n");
    return 2;
  }
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "soak";
  std::filesystem::remove_all(folder);
  const soak::SoakFigures f = soak::RunSoak(cycles, folder);
  std::printf("cycles %d  shots %d  exit code %d\n", f.cycles, f.shots, f.exitCode);
  std::printf("records expected %lld  found %lld  missing %lld  day files %d\n",
              static_cast<long long>(f.expected), static_cast<long long>(f.found),
              static_cast<long long>(f.expected - f.found), f.dayFiles);
  std::printf("wall %.1f s  PC %.0f s  cycles/s %.1f  PC/wall %.0f  host ms/cycle %.2f\n",
              f.wallSeconds, f.pcSeconds, f.cycles / f.wallSeconds, f.pcSeconds / f.wallSeconds,
              1000 * f.wallSeconds / f.cycles);
  std::printf("peak memory %ld kB\n", f.peakKb);
  return f.expected == f.found && f.exitCode == 0 ? 0 : 1;
}
