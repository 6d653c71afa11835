// Printer output of the collector. (Being written; the line count is here now.)
#pragma once

#include <cstdint>

namespace cycle {

// Lines printed on the current sheet.
extern uint8_t& PrintLineCount;

}  // namespace cycle
