// The soak run of the collector: trovald's main block, headless on virtual time, on the
// sample working directory and the simulated plant with its PLC on the 3964R line, for a
// number of mould cycles in a fixed production: the sample moulds in turn (1, 2, 3, 4), one
// cycle in twenty with flows 30 % high (a faulty shot); the DOS date moves on a day every
// twenty cycles, and the printer stream of print mode "After closing MK" starts again with
// each day. The figures say whether every cycle
// the plant made left its records in the day logs.
#pragma once

#include <cstdint>
#include <filesystem>

namespace soak {

struct SoakFigures {
  int cycles = 0;          // cycles the plant started
  int shots = 0;           // head openings
  int64_t expected = 0;    // records the cycles made should have left
  int64_t found = 0;       // records found in the day logs
  int dayFiles = 0;        // day files written (the erased ones included)
  int exitCode = -1;       // the collector's; -1: it waited for a key (a box no one answered)
  double wallSeconds = 0;  // host time of the run
  double pcSeconds = 0;    // PC time of the run
  long peakKb = 0;         // peak resident memory of the process
};

// Runs the collector in a fresh working directory under the folder for the cycles.
SoakFigures RunSoak(int cycles, const std::filesystem::path& folder);

}  // namespace soak
