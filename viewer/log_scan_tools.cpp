/*
 * Sorts the day-file names and tests the four shift windows for bad times and overlaps.
 * SortFileNames stores the table's address in the shared state, and the recursive QuickSortNames
 * works on that table. ShiftsOverlap clears the map and flags, then loads each shift's minutes
 * into shared variables for MarkShift, which reports through the same flags.
 */
#include "viewer/log_scan_tools.h"

#include <utility>

#include "platform/module_state.h"
#include "viewer/shift_editor.h"

namespace viewer {

namespace {
struct LogScanState {
  DayFileNameTable* names = nullptr;
  MinuteMapType minuteMap{};
  bool timeInvalid = false, overlap = false;
  int32_t start = 0, end = 0;
};
platform::Global<LogScanState> scan;

constexpr int32_t kLastMinute = 1439;
}  // namespace

MinuteMapType& MinuteMap = scan->minuteMap;
bool& ShiftTimeInvalid = scan->timeInvalid;
bool& ShiftOverlap = scan->overlap;
int32_t& ShiftStartMinute = scan->start;
int32_t& ShiftEndMinute = scan->end;

bool NameBelow(const DayFileName& a, const DayFileName& b) {
  std::string_view x = a.view(), y = b.view();
  for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) {
    // Plain char may be signed, which would put bytes from 80h up before the letters.
    auto cx = static_cast<uint8_t>(x[i]), cy = static_cast<uint8_t>(y[i]);
    if (cx != cy) return cx < cy;
  }
  return x.size() < y.size();
}

void SortFileNames(DayFileNameTable& names, uint16_t lo, uint16_t hi) {
  scan->names = &names;
  QuickSortNames(lo, hi);
}

// Requires the table set by SortFileNames and at least one name in lo..hi.
void QuickSortNames(uint16_t lo, uint16_t hi) {
  DayFileNameTable& names = *scan->names;
  // Signed and wider than the parameters, because j can end below lo.
  int i = lo, j = hi;
  // A copy, since the swaps may move the middle entry while it still serves as pivot.
  const DayFileName pivot = names[(lo + hi) / 2];
  do {
    while (NameBelow(names[i], pivot)) ++i;
    while (NameBelow(pivot, names[j])) --j;
    // Equal indexes swap too, so that both move on and the loop ends.
    if (i <= j) {
      std::swap(names[i], names[j]);
      ++i;
      --j;
    }
  } while (i <= j);
  if (lo < j) QuickSortNames(lo, static_cast<uint16_t>(j));
  if (i < hi) QuickSortNames(static_cast<uint16_t>(i), hi);
}

bool ShiftsOverlap() {
  ShiftTimeInvalid = false;
  ShiftOverlap = false;
  MinuteMap.Fill(0);
  for (uint8_t s = 1; s <= 4; ++s) {
    // The table holds seconds; the division drops the part of a minute, so 21659 becomes minute
    // 360.
    ShiftStartMinute = ShiftTable[s].From / 60;
    ShiftEndMinute = ShiftTable[s].To / 60;
    MarkShift(s);
  }
  return ShiftTimeInvalid || ShiftOverlap;
}

void MarkShift(uint8_t shift) {
  // A reference to the shared variable: the loop below uses it up, so it must be loaded again
  // before the next call.
  int32_t& start = ShiftStartMinute;
  // A time outside the day (only from a damaged file) marks nothing.
  if (start < 0 || start > kLastMinute || ShiftEndMinute < 0 || ShiftEndMinute > kLastMinute) {
    ShiftTimeInvalid = true;
    return;
  }
  // Without this return the loop, which tests at its end, would go once round the day and mark
  // every minute.
  if (start == ShiftEndMinute) return;
  do {
    // The end minute stays free, so a shift may start where another ends. A shift from 1320 to 360
    // marks 1320..1439 and 0..359; one starting at 360 does not collide. On an overlap the later
    // shift keeps the minute.
    if (MinuteMap[start] != 0) ShiftOverlap = true;
    MinuteMap[start] = shift;
    start = start == kLastMinute ? 0 : start + 1;
  } while (start != ShiftEndMinute);
}

void LogScanToolsInit() {}

}  // namespace viewer
