// The Ctrl-G action (CtrlGUnit): the event journal as a list, newest first, for the operator
// to look back over what the collector did.
#pragma once

#include <cstdint>
#include <string>

namespace cycle {

// Shows the journal in a pick list until Esc (Enter leaves it too).
void CtrlGAction();
// The list line of the entry back entries before the newest: date, time, number, "begins" or
// "ends" and what the event means.
std::string JournalLine(uint16_t back);

}  // namespace cycle
