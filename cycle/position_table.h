// The position table (mould number by the position the PLC or flow-counter card 1 reports),
// shot counting into the consumption and preset counters, and the drive test.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace cycle {

inline constexpr uint16_t kHighestPosition = 1999;
// Position 255 always selects the special mould 255.
inline constexpr uint16_t kSpecialMould = 255;

// Mould number by position 0..1999; 0 = no mould at that position.
using PositionTableType = platform::Array<uint16_t, 0, 1999>;
static_assert(sizeof(PositionTableType) == 4000);
extern PositionTableType& PositionTable;

// Rebuilds the table from the multi-position table when the configuration selects it, else
// from the position numbers of moulds 1..1999 (paging every mould file in turn). A later
// entry or a higher mould wins a shared position; position 255 is always mould 255. A
// position or mould number outside 0..1999 in a data file is skipped.
void BuildPositionTable();

// Counts a shot of CurrentMould: good or faulty into the consumption record's counters (and
// the extra per-mould counters when they are on); a good shot also runs down the mould's
// preset counter when preset counters are on (not for mould 255, not from 50000 up). Shows
// the mould's good-shot counter and, with preset counters on, the preset counter on row 4.
// Changes the counters in memory only.
void CountShot(bool Faulty);

// True when the drive letter can be selected; the current drive stays as it was. A
// lower-case letter selects its drive but is never equal to the (upper-case) current drive.
bool DriveExists(char Drive);

}  // namespace cycle
