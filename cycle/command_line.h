// The collector's command-line flags: all 0 until the first command-line word is read
// (ReadCommandLine of the collector's start-up); at most one is set.
#pragma once

#include <cstdint>

namespace cycle {

extern uint8_t& ForWindowsFlag;  // "FORWINDOWS": no interrupt hook, no DAC set-up at start
extern uint8_t& KontorFlag;      // "KONTOR": as FORWINDOWS, and office mode (no strobe, no counts)
extern uint8_t& NoPlcFlag;       // "NOPLC": the PLC serial port is COM2

}  // namespace cycle
