// The stroked fonts of the graphics library, drawn from the Hershey font data that the
// system's set-up installs (hershey-fonts, read through libhersheyfont): Triplex is the
// Roman triplex face, Gothic the English gothic, SansSerif the light sans-serif face and
// Small the Roman simplex face. A glyph is a list of strokes in font units: x from the
// glyph's left edge, y up from the base line; capitals are 21 units high, descenders reach
// 7 below the base line.
#pragma once

#include <memory>
#include <vector>

namespace platform::graph {

inline constexpr int kStrokeCapHeight = 21;
inline constexpr int kStrokeDescent = 7;

struct StrokePoint {
  int x, y;
};
struct StrokeGlyph {
  int width = 0;  // advance to the next glyph
  std::vector<std::vector<StrokePoint>> strokes;
};
struct StrokeFont {
  StrokeGlyph glyphs[256];
};

enum class StrokeFace { Triplex, Gothic, SansSerif, Small };

// The face's font data, loaded once per run of the process; nullptr when its file cannot
// be read.
std::shared_ptr<const StrokeFont> LoadStrokeFont(StrokeFace face);

}  // namespace platform::graph
