// The help unit: the help file of the collector, the viewer and the service program, and the
// help hook of the kit's interactive windows.
#pragma once

#include <array>
#include <cstdint>

namespace viewer {

// Colours of the help windows, handed to the kit's help support when the file is opened.
extern std::array<uint8_t, 8>& HelpColors;

// Opens the help file of the program's variant; a failure ends the program with code 1.
void OpenHelpFile();
// The kit's interactive windows call it when the operator asks for help.
void HelpHook(uint16_t topic);

}  // namespace viewer
