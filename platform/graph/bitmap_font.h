// The graphics library's 8x8 bitmap font: one glyph of our own for each printable ASCII
// character (20h..7Eh), eight rows from the top, bit 7 the leftmost pixel. Capitals stand
// in rows 0..6 and columns 1..6; descenders reach row 7. Other characters show as blank
// cells.
#pragma once

#include <array>
#include <cstdint>

namespace platform::graph {

inline constexpr int kBitmapCell = 8;
using BitmapGlyph = std::array<uint8_t, kBitmapCell>;

// The glyph of a character byte (a blank one outside 20h..7Eh).
const BitmapGlyph& GlyphOf(uint8_t character);

}  // namespace platform::graph
