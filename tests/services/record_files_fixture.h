// Fixture of the data-file tests: a fresh PC, byte builders for hand-made file images,
// and the operator's Enter for the missing-data wait.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/kit/keys.h"
#include "platform/pc/key_buffer.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace testsupport {

using platform::kit::kKeyEnter;
using platform::kit::kKeyEsc;

class RecordFileTest : public PcTest {
 protected:
  static std::string Zeros(std::size_t n) { return std::string(n, '\0'); }
  static void PutBytes(std::string& image, std::size_t offset, std::initializer_list<int> bytes) {
    for (int b : bytes) image.at(offset++) = static_cast<char>(b);
  }
  // A length-prefixed text at the offset.
  static void PutText(std::string& image, std::size_t offset, std::string_view text) {
    image.at(offset) = static_cast<char>(text.size());
    image.replace(offset + 1, text.size(), text);
  }
  static int ByteAt(const std::string& image, std::size_t offset) {
    return static_cast<uint8_t>(image.at(offset));
  }

  void PushKeys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) Pc().keyboard->Push(k);
  }
  // The operator answers the missing-data wait.
  void PushEnter() { PushKeys({kKeyEnter}); }
  bool KeysLeft() { return !Pc().keyboard->Waiting().empty(); }
};

}  // namespace testsupport
