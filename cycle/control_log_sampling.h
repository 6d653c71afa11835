// Control-log sampling: the 21672-byte record of 301 samples of 72 bytes taken during the
// cycle. (The buffer is declared here for the start-up; the sampling comes later.)
#pragma once

#include <array>
#include <cstdint>

namespace cycle {

struct ControlLogBufferType {
  std::array<uint8_t, 21672> bytes;
};
static_assert(sizeof(ControlLogBufferType) == 21672);

// A heap block taken at start-up and kept for the whole run; nil until then.
extern ControlLogBufferType*& ControlLogBuffer;
// Takes the buffer from the heap when it is not taken yet; false when the heap cannot hold it.
bool TakeControlLogBuffer();

}  // namespace cycle
