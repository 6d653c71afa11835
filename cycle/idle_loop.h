// The idle loop and the start of a mould cycle. (Being written; the cycle variables that
// many modules read are here now.)
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace cycle {

// Mould of the cycle: 0 none, 1..1999, 255 the special mould of position 255.
extern uint16_t& CurrentMould;
// Shot of the cycle: 1..3; 4 while the total record of a multi-shot mould is built.
extern uint8_t& CurrentShot;
// Head of the current shot: 0 none, 1, 2.
extern uint8_t& CurrentHead;
// Set when the setup menu wrote "Config.dat": the process screen is redrawn afterwards.
extern uint8_t& ConfigWritten;
// Last activity (key, measuring-allowed input, end of a cycle), seconds of the day.
extern int32_t& IdleTimer;
// Start of the idle-alarm interval, milliseconds of the day.
extern int32_t& IdleAlarmStart;
// SystemEvent 51 recorded and not yet answered by SystemEvent 62.
extern uint8_t& IdleAlarmRaised;
// Set when the screen print of the cycle is to be left out.
extern uint8_t& SkipScreenPrint;
// Page the separately loaded units ask for: 1 the PLC display page (F4), 2 the error-buffer
// page (F3); 0 none. Cleared by the page handlers and by the configuration load.
extern uint8_t& PageRequest;
// The text of each barcode list (1..4) that the PLC's barcode telegram selected; an index
// above 20 selects none.
extern platform::Array<uint8_t, 1, 4>& BarcodeIndices;

// The idle loop: waits for the strobe and starts a mould cycle; never returns.
[[noreturn]] void IdleLoop();
// F5 switch of the process screen and its companion flag; cleared when the PLC display
// definitions are read.
extern uint8_t& F5Switch;
extern uint8_t& F5SwitchAux;

}  // namespace cycle
