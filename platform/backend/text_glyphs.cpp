#include "platform/backend/text_glyphs.h"

#include <charconv>
#include <filesystem>
#include <fstream>
#include <map>
#include <string_view>
#include <unordered_map>

#include "platform/graph/bitmap_font.h"
#include "platform/pascal/cp437.h"

namespace platform {

namespace {

// A line of the glyph file is "00F8:0000000000023C464A4A5252623C4000": the code point, then
// 16 rows of 2 hex digits (8 wide) or of 4 (16 wide).
bool ReadHex(std::string_view digits, unsigned& value) {
  if (digits.empty()) return false;
  auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
  return error == std::errc() && end == digits.data() + digits.size();
}

bool ParseCodePoint(std::string_view line, char32_t& codePoint) {
  std::size_t colon = line.find(':');
  unsigned value = 0;
  if (colon == std::string_view::npos || colon > 6 || !ReadHex(line.substr(0, colon), value))
    return false;
  codePoint = value;
  return true;
}

bool ParseGlyph(std::string_view line, TextGlyph& glyph) {
  std::string_view bits = line.substr(line.find(':') + 1);
  while (!bits.empty() && (bits.back() == '\r' || bits.back() == ' ')) bits.remove_suffix(1);
  const std::size_t digitsPerRow = bits.size() == 32 ? 2 : bits.size() == 64 ? 4 : 0;
  if (digitsPerRow == 0) return false;
  for (std::size_t row = 0; row < kGlyphHeight; ++row) {
    unsigned value = 0;
    if (!ReadHex(bits.substr(row * digitsPerRow, digitsPerRow), value)) return false;
    if (digitsPerRow == 4) {
      // Two columns become one: the pixel is set when either of them is.
      unsigned narrow = 0;
      for (int x = 0; x < 8; ++x)
        if (value & (0xC000u >> (2 * x))) narrow |= 0x80u >> x;
      value = narrow;
    }
    glyph[row] = static_cast<uint8_t>(value);
  }
  return true;
}

TextGlyphSet StandInGlyphs() {
  TextGlyphSet set{};
  for (int b = 0; b < 256; ++b) {
    const graph::BitmapGlyph& small = graph::GlyphOf(static_cast<uint8_t>(b));
    for (int row = 0; row < kGlyphHeight; ++row)
      set[static_cast<std::size_t>(b)][static_cast<std::size_t>(row)] =
          small[static_cast<std::size_t>(row / 2)];
  }
  return set;
}

}  // namespace

std::string UnifontFile() {
  for (const char* path :
       {"/usr/share/unifont/unifont.hex", "/usr/share/fonts/unifont/unifont.hex"}) {
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
  }
  return "";
}

TextGlyphSet LoadTextGlyphs(int codePage, const std::string& glyphFile) {
  TextGlyphSet set = StandInGlyphs();
  std::ifstream in(glyphFile);
  if (glyphFile.empty() || !in) return set;
  // The bytes that show each code point (a few code points stand for two bytes: the blank).
  const auto& glyphs = CodePageGlyphs(codePage);
  std::multimap<char32_t, int> wanted;
  for (int b = 0; b < 256; ++b)
    wanted.emplace(b == 0 ? U' ' : glyphs[static_cast<std::size_t>(b)], b);
  std::string line;
  TextGlyph glyph{};
  char32_t codePoint = 0;
  while (std::getline(in, line)) {
    if (!ParseCodePoint(line, codePoint)) continue;
    auto [first, last] = wanted.equal_range(codePoint);
    if (first == last || !ParseGlyph(line, glyph)) continue;
    for (auto it = first; it != last; ++it) set[static_cast<std::size_t>(it->second)] = glyph;
  }
  return set;
}

const TextGlyphSet& TextGlyphs(int codePage) {
  // The host's font does not change while the program runs: one set per code page.
  static std::unordered_map<int, TextGlyphSet> loaded;
  auto it = loaded.find(codePage);
  if (it == loaded.end())
    it = loaded.emplace(codePage, LoadTextGlyphs(codePage, UnifontFile())).first;
  return it->second;
}

}  // namespace platform
