/*
 * Converts between code page bytes and UTF-8 at run time, using the glyph tables, decoder and
 * encoder that also serve the compile-time literals.
 */
#include "platform/pascal/cp437.h"

namespace platform {

// Three bytes are enough, since the glyphs of both tables lie below 10000h; ñ (F1h) takes the
// middle branch and becomes C3h B1h.
static void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

std::string CodePageToUtf8(std::string_view bytes, int codePage) {
  const auto& glyphs = CodePageGlyphs(codePage);
  std::string out;
  for (unsigned char b : bytes) AppendUtf8(out, b == 0 ? U' ' : glyphs[b]);
  return out;
}

std::string Utf8ToCodePage(std::string_view utf8, int codePage) {
  std::string out;
  std::size_t i = 0;
  // DecodeUtf8 moves i past the bytes it reads, so the loop has no step of its own.
  while (i < utf8.size())
    out += static_cast<char>(detail::EncodeCp(detail::DecodeUtf8(utf8.data(), utf8.size(), i),
                                              codePage == kCodePage865));
  return out;
}

std::string Cp437ToUtf8(std::string_view bytes) {
  return CodePageToUtf8(bytes, kCodePage437);
}

std::string Utf8ToCp437(std::string_view utf8) {
  return Utf8ToCodePage(utf8, kCodePage437);
}

uint8_t CodePageFromUnicode(char32_t cp, int codePage) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  // Control characters and 7Fh count as absent here, unlike in EncodeCp, which passes control
  // bytes through.
  if (cp < 0x80) return 0;
  const auto& glyphs = CodePageGlyphs(codePage);
  for (int b = 0x80; b < 0x100; ++b)
    if (glyphs[b] == cp) return static_cast<uint8_t>(b);
  return 0;
}

}  // namespace platform
