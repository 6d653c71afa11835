// The editor launch (EditorLaunchUnit): F7 to F10 open the operator's note files in the
// editor ED.EXE, which the platform's program start maps to a host program.
#pragma once

#include <string_view>

namespace cycle {

// Starts the program named by the first word of the command line ("ED.EXE TEXTF7.TXT")
// with the rest of the line as its command tail and waits for it. A program that cannot be
// started is reported in an error box, which waits for Esc.
void RunEditor(std::string_view commandLine);

}  // namespace cycle
