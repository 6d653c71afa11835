// The configuration load: every configuration and data table of the collector from its
// file in the working directory, the position table rebuilt from them, and then the
// flow-counter cards, the I/O cards, the serial port and the output port in their start
// state. Runs at start-up and each time Esc opens the setup menu, so the menu always starts
// from what is on disk.
#pragma once

#include <cstdint>

namespace cycle {

// Set to 1 by every configuration load (read by the separately loaded units).
extern uint8_t& ConfigReloaded;

// The load in its fixed order: later steps use what earlier ones read. A file that cannot
// be read is reported by its reader (zeroed table, message, wait for Enter), and the load
// goes on.
void LoadConfiguration();

}  // namespace cycle
