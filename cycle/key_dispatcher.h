// The key dispatcher of the collector. (Stand-in until it is written.)
#pragma once

#include <cstdint>

namespace cycle {

// The key read last (scan code x 256 + character).
extern uint16_t& LastKeyWord;
// When the PLC display page was last left, seconds of the day.
extern int32_t& PlcPageTime;

// Takes the key that waits, if any, and acts on it; True ends the cycle.
bool KeyDispatcher();

}  // namespace cycle
