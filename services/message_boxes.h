// The collector's start defaults and its message boxes: the numbered system-error box, the
// same box with a text of the caller's, the small error box, and the out-of-memory halt.
// (Declarations; being written.)
#pragma once

#include <cstdint>
#include <string_view>

namespace services {

void InitDefaults();
[[noreturn]] void FatalOutOfMemory();
void ShowSystemError(uint8_t number);
void ShowSystemErrorText(uint8_t number, std::string_view text);
void ShowErrorBox(std::string_view text);

}  // namespace services
