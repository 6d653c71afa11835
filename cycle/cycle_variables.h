// The cycle variables of the collector, global for the whole run: the mould, shot and head
// the cycle is at, and the idle loop's timers and marks. The idle loop and the shot sequence
// set them; measuring, regulation, display and record modules read them.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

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

// Flags word of the PLC's position telegram: bit 1 no shot 2, bit 2 no shot 3.
extern uint16_t& PositionFlags;
// Mould temperatures 1 and 2 (degrees C) the PLC reported at the cycle start; 0 when not
// taken. Kept for the shot record.
extern platform::Array<platform::Real6, 1, 2>& PlcMouldTemperature;
// The mould name the PLC sent last ("main.sub.characters"), kept for the shot record.
extern platform::PString<24>& PlcMouldName;
// Set once the machine was engaged in the cycle (a shot started or given up at its start,
// or the cycle given up at the set-time or preset check); only then are records stored and
// does the reset step wait for the open-MK signal to drop. 0 from the idle entry.
extern uint8_t& CycleEngaged;
// The shot ended on an alarm / the closing wait was aborted; cleared at the idle entry.
extern uint8_t& EndedByAlarm;
extern uint8_t& ClosingAborted;
// The open-MK clear block is still to be sent to the PLC.
extern uint8_t& ClearBlockPending;
// Measuring passes of the running wait.
extern uint32_t& PassCount;

}  // namespace cycle
