// Program start as the DOS layer will give it: runs a program with a command tail and
// waits for it to end. Until it is there, the menu links the stand-in beside this header.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform::dos {

void Exec(std::string_view program, std::string_view tail);
uint16_t DosExitCode();

}  // namespace platform::dos
