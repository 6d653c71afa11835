// The collector's start defaults and its message boxes. The numbered system-error box
// reports a fault of the machine interfaces or of the PLC link in the middle of a cycle: it
// switches the machine-side outputs of the flow-counter cards off while it is shown and puts
// Esc back into the keyboard buffer when it closes, so that the key dispatcher then resets
// the set points, reloads the configuration and opens the setup menu. The small error box
// reports a plain error; both wait for Esc. A window that cannot get memory ends the program
// through the out-of-memory halt.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/kit/help_windows.h"
#include "platform/pascal/pstring.h"

namespace services {

// Start defaults of every configuration load.
void InitDefaults();
// Clears the screen, writes the out-of-memory text with the service telephone number and
// ends the program with exit code 1.
[[noreturn]] void FatalOutOfMemory();
// System-error box "SystemError No. <n>  <text of n>" (texts for 1..18; none for 0, 9 and
// numbers above 18). Puts one Esc back.
void ShowSystemError(uint8_t number);
// The same box with the caller's text after "SystemError No.  "; the number is not shown.
// Puts Esc back twice.
void ShowSystemErrorText(uint8_t number, std::string_view text);
// Small error box with one line of text (at most 72 characters; a longer text is cut).
void ShowErrorBox(std::string_view text);

// Variables that only the separately loaded units read, set by InitDefaults.
extern uint8_t& UnitsStartFlag;
// The title of the help index window belongs to the kit; the line editor's option byte.
using platform::kit::HelpIndexTitle;
extern uint8_t& LineEditorOption;

}  // namespace services
