// The character generator of the window's text screen: an 8x16 glyph for every byte of the
// screen's code page, taken from the unifont glyph file of the host (read once, when the
// first window needs it). A glyph the file draws 16 pixels wide is narrowed to 8 by taking
// every pair of columns together. Without the file the graphics library's 8x8 font stands
// in, each row drawn twice (printable ASCII only).
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr int kGlyphWidth = 8;
inline constexpr int kGlyphHeight = 16;
// Sixteen rows from the top, bit 7 the leftmost pixel.
using TextGlyph = std::array<uint8_t, kGlyphHeight>;
using TextGlyphSet = std::array<TextGlyph, 256>;

// The glyph file where the host keeps it ("" when there is none).
std::string UnifontFile();
// The glyphs of the code page (437 or 865) from the given glyph file; from the stand-in
// font when the file cannot be read.
TextGlyphSet LoadTextGlyphs(int codePage, const std::string& glyphFile);
// The glyphs of the code page from the host's file, loaded once per code page.
const TextGlyphSet& TextGlyphs(int codePage);

}  // namespace platform
