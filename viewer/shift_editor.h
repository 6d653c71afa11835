// The shift editor and the shift file. The plant works in up to four shifts, each a window of
// the day from a from-time to a to-time (over midnight when the from-time is the later one;
// empty when both are equal). The viewer filters shots by shift; the editor (F8 on the
// viewer's form, "Choose shift" in the service program) changes the eight times and cannot be
// left while two shifts overlap. "skifteh.dat" holds the table as one 32-byte record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/le_int.h"

namespace viewer {

#pragma pack(push, 1)
struct ShiftWindow {
  platform::LeInt<int32_t> From;  // seconds of the day
  platform::LeInt<int32_t> To;
};
using ShiftTableType = platform::Array<ShiftWindow, 1, 4>;
#pragma pack(pop)
static_assert(offsetof(ShiftWindow, From) == 0);
static_assert(offsetof(ShiftWindow, To) == 4);
static_assert(sizeof(ShiftWindow) == 8);
static_assert(sizeof(ShiftTableType) == 32);

inline constexpr const char* kShiftFileName = "skifteh.dat";

extern ShiftTableType& ShiftTable;

// Shows the editor until Esc finds no overlap, then writes the file.
void EditShifts();
// "skifteh.dat" into the table; a failed read gives the zero table, the message, the wait for
// Enter, and the zero table written.
void ReadShiftFile();
// The table into "skifteh.dat"; a failed write is reported in a box and the table stays.
void WriteShiftFile();
void ShiftEditorInit();

}  // namespace viewer
