// The setup screens of the configuration and machine-constant records and of the tables
// the setup screens keep: the six parts of the configuration (components, display, cycle
// and logs, PLC, cards and inputs, analog offsets), the system constants, the tolerances,
// the servo parameters, the multi-position table, the barcode texts and the PLC display
// definitions. Each is a table of its fields run by RunSetupScreen.
#pragma once

#include <cstdint>

namespace cycle {

// The record screen of a setup menu item; false when the item has none here.
bool RunRecordScreen(uint16_t menuKey);

// "SideConf.dat": the PLC display definitions (their reader clears the display values).
void WriteSideConfigFile();

}  // namespace cycle
