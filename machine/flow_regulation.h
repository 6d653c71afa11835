// Closed-loop flow regulation. (Stand-ins until it is written.)
#pragma once

#include <cstdint>

namespace machine {

void ResetSetPoints(uint8_t head);

}  // namespace machine
