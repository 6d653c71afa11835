// The profile print of print mode "Profiles" (ProfilePrintUnit): after each cycle the
// collector prints the record of every shot it made and the total record of a multi-shot
// mould, one block per record, set and actual values side by side. The service program
// prints a record from the day log the same way.
#pragma once

#include <cstdint>

#include "cycle/shot_log_record.h"

namespace cycle {

// Prints record buffer n of the cycle (1..3 a shot, 4 the total); false at the first line
// that failed (the printer output has shown why), or for a number outside 1..4.
bool PrintProfile(uint8_t n);
// Prints one record: the heading with the shot (or "total"), mould, name, date and time;
// position and counters; the set and actual weight, time, the measured values of each
// component and the mould temperatures taken from the PLC; the alarm and warning codes;
// then the sheet is completed.
bool PrintProfileRecord(const ShotLogRecord& Rec);

}  // namespace cycle
