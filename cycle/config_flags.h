// Flags of the configuration that the key dispatcher and the process screen look at: the
// setup menu wrote "Config.dat", and the F5 switch of the process screen, which the read of
// the PLC display definitions clears.
#pragma once

#include <cstdint>

namespace cycle {

// Set when the setup menu wrote "Config.dat": the process screen is redrawn afterwards.
extern uint8_t& ConfigWritten;
// F5 switch of the process screen and its companion flag; cleared when the PLC display
// definitions are read.
extern uint8_t& F5Switch;
extern uint8_t& F5SwitchAux;

}  // namespace cycle
