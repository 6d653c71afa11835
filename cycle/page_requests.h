// The page that the separately loaded units ask the idle loop for.
#pragma once

#include <cstdint>

namespace cycle {

// 1 the PLC display page (F4), 2 the error-buffer page (F3); 0 none. Cleared by the page
// handlers and by the configuration load.
extern uint8_t& PageRequest;

}  // namespace cycle
