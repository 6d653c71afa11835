// Flags of the shot sequence that the shot record reads, until the shot sequence brings
// them. (Temporary.)
#pragma once

#include <cstdint>

namespace cycle {

// The shot or the cycle was ended by an alarm.
extern uint8_t& EndedByAlarm;
// The wait for the mixing head to close was ended by a stop request.
extern uint8_t& ClosingAborted;

}  // namespace cycle
