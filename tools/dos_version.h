// The DOS-version reporter: writes the version of the running DOS as a line on standard
// output and ends with the major version as exit code, so a batch file can branch on it.
#pragma once

namespace tools {

[[noreturn]] void ShowDosVersion();

}  // namespace tools
