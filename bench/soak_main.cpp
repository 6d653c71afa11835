// The soak program: trovald on the simulated plant for a number of cycles (100000 by
// default), then its figures.   soak [cycles] [folder] [PLC line fault rate]
// The exit code is 0 when no stored record is missing and the collector ended by its quit
// keys, with no system error but those a faulty PLC line causes.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "bench/cycle_soak.h"

int main(int argc, char** argv) {
  soak::SoakOptions options;
  // Text that is no number comes back from atoi as 0, so "abc" ends at the check below with exit
  // code 2, as "0" does.
  options.cycles = argc > 1 ? std::atoi(argv[1]) : 100000;
  if (options.cycles < 1) {
    std::fprintf(stderr, "soak: the number of cycles must be 1 or more\n");
    return 2;
  }
  const std::filesystem::path folder =
      argc > 2 ? std::filesystem::path(argv[2]) : std::filesystem::temp_directory_path() / "soak";
  if (argc > 3) {
    char* end = nullptr;
    options.plcFaultRate = std::strtod(argv[3], &end);
    // strtod leaves end at the first character it could not use, so "0.5" passes while "0.5x" is
    // refused.
    if (*end != '\0' || options.plcFaultRate < 0 || options.plcFaultRate > 1) {
      std::fprintf(stderr, "soak: the PLC line fault rate must be a number from 0 to 1\n");
      return 2;
    }
  }
  // Deletes the folder with all its contents, whichever folder the second argument names, so
  // records of an earlier run cannot be counted. It comes after the argument checks: a refused
  // argument deletes nothing.
  std::filesystem::remove_all(folder);
  const soak::SoakFigures f = soak::RunSoak(options, folder);
  // Signed, so finding more records than were stored gives a negative figure, which fails the run
  // as well.
  const long long missing = f.stored - f.found;
  std::printf("cycles %d  shots %d  exit code %d\n", f.cycles, f.shots, f.exitCode);
  if (f.exitCode == -1) std::printf("the collector did not end:\n%s", f.endScreen.c_str());
  std::printf(
      "records stored %lld (in %d cycles)  found %lld (%lld with an alarm)  missing %lld"
      "  day files %d\n",
      static_cast<long long>(f.stored), f.storedCycles, static_cast<long long>(f.found),
      static_cast<long long>(f.faultyFound), missing, f.dayFiles);
  std::printf("PLC line: fault rate %g  bytes %lld  lost %lld  corrupted %lld\n",
              options.plcFaultRate, static_cast<long long>(f.lineBytes),
              static_cast<long long>(f.lineLost), static_cast<long long>(f.lineCorrupted));
  // Set by a single system error that IsPlcSystemError does not accept; decides the exit code
  // below.
  bool othersFound = false;
  std::printf("system errors:");
  if (f.systemErrors.empty()) std::printf(" none");
  for (const auto& [number, count] : f.systemErrors) {
    std::printf("  %d: %d", number, count);
    if (!soak::IsPlcSystemError(number)) othersFound = true;
  }
  std::printf("  (other waits answered with Esc: %d)\n", f.otherWaits);
  if (f.otherWaits > 0 && f.systemErrors.empty())
    std::printf("the first other wait:\n%s", f.firstOtherWait.c_str());
  const double pcUs = f.pcSeconds * 1e6;
  std::printf("wall %.1f s  PC %.0f s  cycles/s %.1f  PC/wall %.0f  host ms/cycle %.2f\n",
              f.wallSeconds, f.pcSeconds, f.cycles / f.wallSeconds, f.pcSeconds / f.wallSeconds,
              1000 * f.wallSeconds / f.cycles);
  // With 10 s of wall time, 4 s of it in flushes, and 1000 cycles, the last figure is 6 ms.
  std::printf(
      "save flushes %lld (%.1f a cycle)  host time in them %.1f s  host ms/cycle"
      " without them %.2f\n",
      static_cast<long long>(f.saveFlushes), static_cast<double>(f.saveFlushes) / f.cycles,
      f.flushSeconds, 1000 * (f.wallSeconds - f.flushSeconds) / f.cycles);
  std::printf("PC time polled per cycle %.0f us  host time per us of PC time %.2f ns\n",
              pcUs / f.cycles, 1e9 * f.wallSeconds / pcUs);
  std::printf("peak memory %ld kB\n", f.peakKb);
  // At fault rate 0 even a PLC system error fails the run; above 0 PLC errors are tolerated,
  // others not.
  const bool plcOnly = !othersFound && (options.plcFaultRate > 0 || f.systemErrors.empty());
  // 1 means a failed run, as distinct from 2 for refused arguments.
  return missing == 0 && f.exitCode == 0 && plcOnly ? 0 : 1;
}
