// The soak run of the collector: trovald's main block, headless on virtual time, on the
// sample working directory and the simulated plant with its PLC on the 3964R line at 9600
// baud, for a number of mould cycles in a fixed production: the sample moulds in turn (1, 2,
// 3, 4) with their own set times and pauses, one cycle in twenty with flows 30 % high (a
// faulty shot); the plant strobes 200 ms after each reset of the collector and keeps
// measuring-allowed off in the idle time. The DOS date moves on a day every twenty cycles,
// and the printer stream of print mode "After closing MK" starts again with each day. An
// operator answers every box the collector waits in with Esc, a second after it came.
//
// The figures say whether every record the collector stored reached the day logs: the
// records stored are counted from the plant's shots of each cycle whose storing step showed
// "Storing display in datalogger"; the records found are read from each day file when the
// date moves on, before the 60-file or free-space rule can erase it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>

namespace soak {

struct SoakOptions {
  int cycles = 100000;
  // Probability of a lost or corrupted byte on the PLC line, each way.
  double plcFaultRate = 0;
};

struct SoakFigures {
  int cycles = 0;                   // cycles the plant started
  int shots = 0;                    // head openings
  int storedCycles = 0;             // cycles whose storing step appended to the day log
  int64_t stored = 0;               // records those cycles appended
  int64_t found = 0;                // records found in the day logs
  int64_t faultyFound = 0;          // of them, records with an alarm
  int dayFiles = 0;                 // day files written (the erased ones included)
  std::map<int, int> systemErrors;  // boxes "SystemError No. n" by n (0: without a number)
  int otherWaits = 0;               // other waits for a key the operator answered (menus, boxes)
  std::string firstOtherWait;       // the screen of the first of them
  int64_t lineBytes = 0, lineLost = 0, lineCorrupted = 0;  // PLC line, both ways
  int exitCode = -1;       // the collector's; -1: it did not end after the quit keys
  std::string endScreen;   // the screen of a run that did not end
  double wallSeconds = 0;  // host time of the run
  // The flushes of the whole-file saves (each one a new file synced to the disk before it
  // replaces the old one) and the host time in them, a part of wallSeconds.
  int64_t saveFlushes = 0;
  double flushSeconds = 0;
  double pcSeconds = 0;  // PC time of the run
  long peakKb = 0;       // peak resident memory of the process
};

// System errors a faulty PLC line can cause: the PLC exchanges of the cycle start (2, 3, 4,
// 5, 14, 15, 16), the open-MK clear block (12) and the end of the cycle (17).
bool IsPlcSystemError(int number);

// Runs the collector in a fresh working directory under the folder.
SoakFigures RunSoak(const SoakOptions& options, const std::filesystem::path& folder);

}  // namespace soak
