// The key decoder on any bytes a terminal may send, cut into reads at the input's 0xFF
// bytes: after the rest is flushed it holds nothing, and the next key comes through.
#include <cstdlib>
#include <string_view>

#include "fuzz/fuzz_pc.h"
#include "platform/backend/key_decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  std::string_view bytes = fuzz::Bytes(data, size);
  for (const char* terminal : {"xterm-256color", "linux"}) {
    platform::KeyDecoder decoder(terminal);
    for (std::string_view rest = bytes; !rest.empty();) {
      std::size_t cut = rest.find('\xFF');
      decoder.Decode(rest.substr(0, cut));
      rest = cut == std::string_view::npos ? std::string_view() : rest.substr(cut + 1);
    }
    decoder.Flush();
    if (decoder.Holding() || decoder.Decode("x") != std::vector<uint16_t>{0x2D78}) std::abort();
  }
  return 0;
}
