// The collector's entry: module initialisations in their fixed order, the start-up of the
// main procedure, and the 'q' exit. (Being written; the command-line flags are here now.)
#pragma once

#include <cstdint>

namespace cycle {

// Command-line flags: all 0 until the first command-line word is read; at most one is set.
extern uint8_t& ForWindowsFlag;  // "FORWINDOWS": no interrupt hook, no DAC set-up at start
extern uint8_t& KontorFlag;      // "KONTOR": as FORWINDOWS, and office mode (no strobe, no counts)
extern uint8_t& NoPlcFlag;       // "NOPLC": the PLC serial port is COM2

}  // namespace cycle
