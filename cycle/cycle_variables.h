// The cycle variables of the collector, global for the whole run: the mould, shot and head
// the cycle is at, and the idle loop's timers and marks. The idle loop and the shot sequence
// set them; measuring, regulation, display and record modules read them.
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
// Last activity (key, measuring-allowed input, end of a cycle), seconds of the day.
extern int32_t& IdleTimer;
// Start of the idle-alarm interval, milliseconds of the day.
extern int32_t& IdleAlarmStart;
// SystemEvent 51 recorded and not yet answered by SystemEvent 62.
extern uint8_t& IdleAlarmRaised;
// Set when the screen print of the cycle is to be left out.
extern uint8_t& SkipScreenPrint;
// The text of each barcode list (1..4) that the PLC's barcode telegram selected; an index
// above 20 selects none.
extern platform::Array<uint8_t, 1, 4>& BarcodeIndices;

}  // namespace cycle
