// The configuration load: every table from its file, the position table, then the cards,
// the serial port and the output port in their start state. (Stand-in until it is written.)
#pragma once

namespace cycle {

// Set by the configuration load.
void LoadConfiguration();

}  // namespace cycle
