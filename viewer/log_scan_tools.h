// Tools of the log scans that the viewer and the service program share: the sort of the day
// files' names, and the overlap test of the shift windows, which marks the minutes of the day
// that each shift owns.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"

namespace viewer {

// The names of the day files found in "LOG" ("yyyymmdd.LO5"), at most 60.
inline constexpr uint16_t kDayFilesMax = 60;
using DayFileName = platform::PString<13>;
using DayFileNameTable = platform::Array<DayFileName, 1, kDayFilesMax>;

// Sorts Names[lo..hi] into ascending order, the names compared as bytes (a prefix first).
void SortFileNames(DayFileNameTable& names, uint16_t lo, uint16_t hi);
// The recursive quicksort inside SortFileNames, on the table it was given.
void QuickSortNames(uint16_t lo, uint16_t hi);
// Byte order of two names.
bool NameBelow(const DayFileName& a, const DayFileName& b);

// Per minute of the day (0..1439) the shift (1..4) that owns it, 0 for none.
using MinuteMapType = platform::Array<uint8_t, 0, 1500>;
extern MinuteMapType& MinuteMap;
extern bool& ShiftTimeInvalid;
extern bool& ShiftOverlap;
// The start and end minute of the shift MarkShift marks.
extern int32_t& ShiftStartMinute;
extern int32_t& ShiftEndMinute;

// True when a shift time lies outside the day or a minute belongs to two shifts.
bool ShiftsOverlap();
// Marks minutes start .. end - 1 of one shift (wrapping at midnight).
void MarkShift(uint8_t shift);
void LogScanToolsInit();

}  // namespace viewer
