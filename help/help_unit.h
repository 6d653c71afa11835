// The help unit: the help file of the collector, the viewer and the service program, opened
// once at start and kept open, and the help hook that the kit's pick lists, menus and entry
// forms call on F1. The hook picks the topic (a pick list by its item routine, every topic
// below 50 as topic 1), shows it, and when the file has no such topic shows the two numbers
// for the operator to report.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "platform/kit/help_windows.h"

namespace help {

// The help windows' colours in the kit's order; each program copies them into HelpAttributes
// before it opens the file.
inline constexpr std::array<uint8_t, 8> HelpColors = {0x70, 0x70, 0x2F, 0x5F,
                                                      0x3F, 0x74, 0x7E, 0x7A};
extern std::array<uint8_t, 8>& HelpAttributes;

// The help file of the program's variant.
std::string_view HelpFileName();
// The open help file (nil before OpenHelpFile).
extern platform::kit::HelpPtr& HelpHandle;

// Opens the help file; a failure writes its line on the screen and ends the program with
// exit code 1.
void OpenHelpFile();
// The kit's help routine: the calling unit's code, what asked, the field's help topic.
void HelpHook(uint8_t unitCode, const void* id, uint16_t topic);

}  // namespace help
