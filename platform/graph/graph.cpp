/*
 * Draws lines, bars, arcs, area fills and text as colour numbers into the pixel buffer of a
 * graphics device, and turns that buffer into a coarse block picture or a PNG. The device holds
 * the pixels, the size, the palette and whether graphics mode is on; the drawing settings, the
 * registrations and the result code live in one shared GraphState. A driver must be registered
 * before InitGraph can start, and a stroked font before SetTextStyle takes it. InitGraph clears
 * the screen, resets the settings and hooks the exit chain, so that CloseGraph runs at the end and
 * writes the picture. Failures are left as a result code that GraphResult hands out and clears.
 */
#include "platform/graph/graph.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

#include "platform/graph/bitmap_font.h"
#include "platform/graph/png_image.h"
#include "platform/graph/stroke_font.h"
#include "platform/host/files.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {

// The palette after a start: the 16 standard colours (brown is 14h, not 06h).
constexpr std::array<uint8_t, kGraphColours> kDefaultPalette = {
    0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07, 0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

// The match is exact, so "VGA" in capitals is refused. Nothing is returned after BadSetting, so
// the function relies on that call not coming back.
GraphAdapter ParseAdapter(const std::string& value) {
  if (value == "vga") return GraphAdapter::Vga;
  if (value == "ega") return GraphAdapter::Ega;
  if (value == "none") return GraphAdapter::None;
  BadSetting("GRAPH_ADAPTER", value, "not an adapter it knows", "vga, ega or none");
}

}  // namespace

GraphicsDevice::GraphicsDevice(Pc& thePc) : pc_(thePc) {
  std::string value = thePc.Setting("GRAPH_ADAPTER", "");
  // An empty value counts as not given; Adapter then falls back to declared_.
  settingGiven_ = !value.empty();
  if (settingGiven_) setting_ = ParseAdapter(value);
  // The picture is written later; its folder must be there from the start.
  std::string dump = thePc.Setting("GRAPH_DUMP", "");
  // The fallback here is empty, so without the setting no folder is checked, while WriteDump falls
  // back to graph.png in the work folder.
  if (!dump.empty()) {
    const std::string folder = host::FolderOf(host::InFolder(thePc.Options().workDir, dump));
    std::string problem = host::FolderProblem(folder);
    if (!problem.empty())
      BadSetting("GRAPH_DUMP", dump, problem + " (" + folder + ")",
                 "a file in an existing folder, or empty for none");
  }
  palette = kDefaultPalette;
  // CoarsePicture indexes pixels_ without looking at active_, so the buffer has to match width_
  // and height_ before any mode is set.
  pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
}

GraphAdapter GraphicsDevice::Adapter() const {
  return settingGiven_ ? setting_ : declared_;
}

// Bits 2, 1 and 0 of a palette code add AAh to red, green and blue, bits 5, 4 and 3 add 55h.
// Brown, 14h, has bits 4 and 2 set: red AAh, green 55h, blue 0. The colour number wraps at 16.
std::array<uint8_t, 3> GraphicsDevice::PaletteRgb(int colour) const {
  uint8_t code = palette[static_cast<std::size_t>(colour & 0x0F)];
  auto level = [code](int bright, int dim) {
    return static_cast<uint8_t>(((code >> bright) & 1) * 0xAA + ((code >> dim) & 1) * 0x55);
  };
  return {level(2, 5), level(1, 4), level(0, 3)};
}

// The picture is erased and the palette put back even when the size stays the same, since the
// buffer is filled anew.
void GraphicsDevice::SetMode(int width, int height) {
  width_ = width;
  height_ = height;
  pixels_.assign(static_cast<std::size_t>(width_ * height_), 0);
  palette = kDefaultPalette;
  active_ = true;
  ++changes;
}

// Pixels, size and palette stay as they are, which lets CloseGraph write the picture after leaving
// graphics mode.
void GraphicsDevice::SetTextMode() {
  active_ = false;
  ++changes;
}

// Shrinks the screen to one colour number per block. Colour 0 counts as background, so a block
// gets another colour as soon as enough of its pixels have it, even if most are 0.
std::vector<uint8_t> GraphicsDevice::CoarsePicture() const {
  std::vector<uint8_t> blocks(kCoarseColumns * kCoarseRows, 0);
  int blockWidth = width_ / kCoarseColumns;
  for (int row = 0; row < kCoarseRows; ++row) {
    // Multiplying before dividing spreads a height that does not divide evenly over the rows, so
    // they leave no gap and do not overlap.
    int y1 = row * height_ / kCoarseRows, y2 = (row + 1) * height_ / kCoarseRows;
    for (int column = 0; column < kCoarseColumns; ++column) {
      // Pixel values index this array directly, so a stored pixel must stay below kGraphColours;
      // the drawing functions keep to that by masking colours with 0Fh.
      int count[kGraphColours] = {};
      for (int y = y1; y < y2; ++y)
        for (int x = column * blockWidth; x < (column + 1) * blockWidth; ++x)
          ++count[pixels_[static_cast<std::size_t>(y * width_ + x)]];
      // Here 0 also means none found yet. The comparison is strict, so on a tie the lower colour
      // number wins.
      int best = 0;  // the most frequent colour but 0
      for (int c = 1; c < kGraphColours; ++c)
        if (count[c] > 0 && (best == 0 || count[c] > count[best])) best = c;
      int area = (y2 - y1) * blockWidth;
      // The colour must cover at least a sixteenth of the block: of 8 by 14 pixels, 112 in all, 7
      // are enough (7 * 16 = 112) and 6 are not.
      if (best != 0 && count[best] * 16 >= area)
        blocks[static_cast<std::size_t>(row * kCoarseColumns + column)] =
            static_cast<uint8_t>(best);
    }
  }
  return blocks;
}

// An empty name means no picture is wanted and counts as success. The graphics mode is not
// checked, so this also works after SetTextMode.
bool GraphicsDevice::WriteDump() const {
  std::string name = pc_.Setting("GRAPH_DUMP", "graph.png");
  if (name.empty()) return true;
  IndexedImage image;
  image.width = width_;
  image.height = height_;
  image.pixels = pixels_;
  // The RGB values are taken from the palette as it stands now, so a late SetPalette recolours
  // what was drawn before it.
  for (int c = 0; c < kGraphColours; ++c) image.palette.push_back(PaletteRgb(c));
  return WritePng(host::InFolder(pc_.Options().workDir, name), image);
}

namespace graph {

namespace {

// ResetSettings puts back just the drawing settings. The registrations, the failure codes and the
// exit hook outlast a CloseGraph, so a second InitGraph needs no new registration.
struct GraphState {
  int result = kGraphOk;
  bool driverRegistered = false;
  bool fontRegistered[5] = {};  // by font number
  // A failure code of 0 means no failure. Using a code does not clear it: it applies to each later
  // call until it is set back to 0.
  int failDriver = 0;
  int failFont[5] = {};
  int failStart = 0;
  bool exitProcInstalled = false;
  ExitProcedure savedExitProc = nullptr;
  // Drawing settings, at their defaults after every start.
  int colour = 15;
  int lineStyle = kSolidLn;
  uint16_t linePattern = 0xFFFF;
  int fillPattern = kSolidFill;
  int fillColour = 15;
  int font = kDefaultFont;
  int textSize = 1;
  int justifyH = kLeftText;
  int justifyV = kTopText;
};
Global<GraphState> state;

// The pointer is not checked, so the PC must have its graphics device before any call that comes
// through here.
GraphicsDevice& Device() {
  return *pc().graphics;
}

// Graphics calls work only in graphics mode; otherwise they leave kGraphNotInitialised.
bool Ready() {
  if (Device().Active()) return true;
  state->result = kGraphNotInitialised;
  return false;
}

// The number is also the index into fontRegistered and failFont, so it has to stay below 5.
int FontNumber(LinkedFont font) {
  switch (font) {
    case LinkedFont::Triplex:
      return kTriplexFont;
    case LinkedFont::Small:
      return kSmallFont;
    case LinkedFont::SansSerif:
      return kSansSerifFont;
    case LinkedFont::Gothic:
      return kGothicFont;
  }
  return kDefaultFont;
}

// The bitmap font has no stroked face and would come out as Triplex here, so CurrentStrokeFont
// sorts it out beforehand.
StrokeFace FaceOf(int font) {
  switch (font) {
    case kSmallFont:
      return StrokeFace::Small;
    case kSansSerifFont:
      return StrokeFace::SansSerif;
    case kGothicFont:
      return StrokeFace::Gothic;
    default:
      return StrokeFace::Triplex;
  }
}

void ResetSettings() {
  GraphState& s = *state;
  s.colour = GetMaxColor();
  s.lineStyle = kSolidLn;
  s.linePattern = 0xFFFF;
  s.fillPattern = kSolidFill;
  s.fillColour = GetMaxColor();
  s.font = kDefaultFont;
  s.textSize = 1;
  s.justifyH = kLeftText;
  s.justifyV = kTopText;
}

// Puts the earlier exit procedure back before closing, so the chain can go on with it. If the
// program has already called CloseGraph, the second call finds graphics mode off and writes
// nothing.
void GraphExitProc() {
  ExitProc = state->savedExitProc;
  CloseGraph();
}

// Light slash: a thin line rising to the right, one pixel a row, every 8 pixels.
constexpr uint8_t kLtSlashRows[8] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80};

// The colour the fill style gives a pixel: the patterns stand on the screen's grid of 8x8
// pixels, their clear pixels in the background colour 0.
uint8_t FillColourAt(int x, int y) {
  const GraphState& s = *state;
  switch (s.fillPattern) {
    case kEmptyFill:
      return 0;
    case kLtSlashFill:
      // Row 0 holds 01h, which matches 80h >> 7, so its lit pixel is at x & 7 = 7; row 7 holds 80h
      // and lights x & 7 = 0. Going up the screen, the line therefore moves right.
      return (kLtSlashRows[y & 7] & (0x80 >> (x & 7))) ? static_cast<uint8_t>(s.fillColour) : 0;
    default:
      return static_cast<uint8_t>(s.fillColour);
  }
}

// Fills a rectangle with the current fill style, both corners included and given in any order. The
// corners are sorted before clipping, because the clipping takes the first one as the smaller.
void FillArea(int x1, int y1, int x2, int y2) {
  GraphicsDevice& d = Device();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0);
  y1 = std::max(y1, 0);
  x2 = std::min(x2, d.Width() - 1);
  y2 = std::min(y2, d.Height() - 1);
  // A rectangle wholly off the screen comes out of the clipping inverted: on 640 columns, x from
  // 700 to 720 becomes 700 to 639.
  if (x1 > x2 || y1 > y2) return;
  const GraphState& s = *state;
  if (s.fillPattern != kLtSlashFill) {
    // One colour all over: the rows in one go.
    const uint8_t colour = s.fillPattern == kEmptyFill ? 0 : static_cast<uint8_t>(s.fillColour);
    for (int y = y1; y <= y2; ++y) d.SetSpan(x1, x2, y, colour);
    return;
  }
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) d.SetPixel(x, y, FillColourAt(x, y));
}

// A line in the given colour and 16-pixel pattern, from (x1, y1) to (x2, y2), both ends
// drawn; the pattern's bit 15 falls on the first pixel.
void PatternLine(int x1, int y1, int x2, int y2, uint16_t pattern, int colour) {
  GraphicsDevice& d = Device();
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  // Bresenham's method with dy kept negative, so one error term serves all directions. From (0, 0)
  // to (2, 1), dx = 2, dy = -1 and err = 1, and the points are (0, 0), (1, 1) and (2, 1).
  int err = dx + dy;
  for (int i = 0;; ++i) {
    // The pattern advances by pixels drawn or skipped, not by length, so a diagonal shows longer
    // dashes than a level line.
    if (pattern & (0x8000 >> (i & 15))) d.SetPixel(x1, y1, static_cast<uint8_t>(colour));
    if (x1 == x2 && y1 == y2) break;
    // Both tests need the error from before this step, so it is kept aside; when both hold, the
    // step is diagonal.
    int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x1 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y1 += sy;
    }
  }
}

void StyledLine(int x1, int y1, int x2, int y2) {
  PatternLine(x1, y1, x2, y2, state->linePattern, state->colour);
}

// Vertical radius of a circle of the given (horizontal) radius on this screen.
int VerticalRadius(int radius) {
  int xAspect, yAspect;
  GetAspectRatio(xAspect, yAspect);
  // With 350 lines a radius of 100 gives 100 * 7750 / 10000 = 77 after dropping the fraction; with
  // 480 lines it stays 100. The 64-bit product keeps a large radius from overflowing.
  return static_cast<int>(static_cast<int64_t>(radius) * xAspect / yAspect);
}

// The points of an ellipse with radii rx and ry around (0, 0), one quadrant mirrored into
// all four, as the plotting of an outline needs them (no gaps, no doubled corners).
std::vector<std::pair<int, int>> EllipsePoints(int rx, int ry) {
  // With rx = ry = 2 the quadrant becomes (0, 2), (1, 2), (2, 1), (2, 0), and mirroring makes 12
  // points of it.
  std::vector<std::pair<int, int>> quadrant;
  if (rx <= 0 || ry <= 0) {
    // A flat ellipse is a line along its long axis.
    for (int x = 0; x <= rx; ++x) quadrant.push_back({x, 0});
    // Starts at 1 because the loop above has already added (0, 0) when rx is 0.
    for (int y = 1; y <= ry; ++y) quadrant.push_back({0, y});
  } else {
    // The squares are 64 bits wide because their product outgrows 32 bits at screen sizes: a
    // radius of 300 both ways gives 8,100,000,000.
    int64_t a2 = int64_t{rx} * rx, b2 = int64_t{ry} * ry;
    int x = 0, y = ry;
    // Region 1: slope above -1, step in x.
    int64_t d = b2 - a2 * ry + a2 / 4;
    // The loop stops once the outline falls by more than one row per column. Here d tells whether
    // the midpoint between the two candidate rows lies inside the ellipse; if it does, y stays.
    while (b2 * x <= a2 * y) {
      quadrant.push_back({x, y});
      if (d < 0) {
        d += b2 * (2 * x + 3);
      } else {
        d += b2 * (2 * x + 3) + a2 * (-2 * y + 2);
        --y;
      }
      ++x;
    }
    // Region 2: step in y down to the axis.
    d = b2 * (2 * int64_t{x} + 1) * (2 * int64_t{x} + 1) / 4 + a2 * (int64_t{y} - 1) * (y - 1) -
        a2 * b2;
    // Starts at the point the first loop stopped at but did not add, so the join is neither
    // doubled nor left open. A positive d means the midpoint is outside, and x stays.
    while (y >= 0) {
      quadrant.push_back({x, y});
      if (d > 0) {
        d += a2 * (-2 * y + 3);
      } else {
        d += b2 * (2 * x + 2) + a2 * (-2 * y + 3);
        ++x;
      }
      --y;
    }
    // The end on the x axis must be the radius exactly, so arcs meet lines drawn there.
    for (auto& p : quadrant)
      if (p.second == 0) p.first = std::min(p.first, rx);
  }
  std::vector<std::pair<int, int>> all;
  for (auto [x, y] : quadrant) {
    all.push_back({x, y});
    // A point on an axis is its own mirror image across that axis; these tests keep it from being
    // added twice.
    if (x != 0) all.push_back({-x, y});
    if (y != 0) all.push_back({x, -y});
    if (x != 0 && y != 0) all.push_back({-x, -y});
  }
  return all;
}

// Angle of a point of the ellipse in degrees 0..360, counter-clockwise from 3 o'clock, as
// if the ellipse were the circle it shows (screen y grows downwards).
double PointAngle(int x, int y, int rx, int ry) {
  // Each coordinate is divided by its own radius, which undoes the flattening. With rx = 100 and
  // ry = 77 the top point (0, -77) gives uy = 1 and so 90 degrees. A radius of 0 gives 0 instead
  // of a division by zero.
  double ux = rx > 0 ? static_cast<double>(x) / rx : 0;
  double uy = ry > 0 ? static_cast<double>(-y) / ry : 0;
  double a = std::atan2(uy, ux) * 180.0 / M_PI;
  // atan2 gives -180 to 180, so the lower half of the screen is negative: the bottom point's -90
  // becomes 270.
  return a < 0 ? a + 360.0 : a;
}

// Goes through the points of the full outline and keeps those whose angle is in the range. Points
// get the current colour; the line pattern has no effect on arcs and circles.
void DrawArc(int cx, int cy, int startAngle, int endAngle, int radius, bool whole) {
  GraphicsDevice& d = Device();
  int rx = radius, ry = VerticalRadius(radius);
  // The remainder keeps the sign of a negative angle, hence the added 360: -90 becomes 270.
  double start = ((startAngle % 360) + 360) % 360;
  double end = ((endAngle % 360) + 360) % 360;
  // Both 0 and 360 reduce to 0, which would leave just the point at 3 o'clock. Two angles given as
  // equal are not widened and keep that narrow range.
  if (!whole && endAngle != startAngle && end == start) whole = true;  // 0 to 360
  for (auto [x, y] : EllipsePoints(rx, ry)) {
    if (!whole) {
      double a = PointAngle(x, y, rx, ry);
      // A start above the end means the arc runs through 0: from 300 to 60 it takes angles from
      // 300 up and angles up to 60.
      bool in = start <= end ? (a >= start && a <= end) : (a >= start || a <= end);
      // A point on the axis at 360 is the one at 0.
      if (!in && a == 0.0 && end == 0.0) in = true;
      if (!in) continue;
    }
    d.SetPixel(cx + x, cy + y, static_cast<uint8_t>(state->colour));
  }
}

// ---- text ---------------------------------------------------------------------------

// Font units to pixels of a stroked font at the current size.
double StrokeScale() {
  // At size 4 the small font has half a pixel per unit and the other stroked fonts have one.
  double perSize = state->font == kSmallFont ? 1.0 / 8 : 1.0 / 4;
  return state->textSize * perSize;
}

int BitmapTextWidth(std::string_view text) {
  return static_cast<int>(text.size()) * kBitmapCell * state->textSize;
}

int StrokeUnitsWide(const StrokeFont& font, std::string_view text) {
  int units = 0;
  // Where char is signed, a byte from 80h up would be a negative index without the cast.
  for (char c : text) units += font.glyphs[static_cast<uint8_t>(c)].width;
  return units;
}

// A null result means the bitmap font; TextWidth and OutTextXY choose their branch by it.
std::shared_ptr<const StrokeFont> CurrentStrokeFont() {
  if (state->font == kDefaultFont) return nullptr;
  return LoadStrokeFont(FaceOf(state->font));
}

void DrawBitmapText(int x0, int y0, std::string_view text) {
  GraphicsDevice& d = Device();
  int size = state->textSize;
  auto colour = static_cast<uint8_t>(state->colour);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const BitmapGlyph& g = GlyphOf(static_cast<uint8_t>(text[i]));
    int cellX = x0 + static_cast<int>(i) * kBitmapCell * size;
    // At size 1 a glyph row goes to the device as one byte; larger sizes turn each set bit into a
    // square of size by size pixels.
    if (size == 1) {
      for (int row = 0; row < kBitmapCell; ++row)
        d.SetRowBits(cellX, y0 + row, g[static_cast<std::size_t>(row)], colour);
      continue;
    }
    for (int row = 0; row < kBitmapCell; ++row)
      for (int col = 0; col < kBitmapCell; ++col) {
        // Clear bits are skipped, so at the larger sizes the picture stays visible behind the
        // letters.
        if (!(g[static_cast<std::size_t>(row)] & (0x80 >> col))) continue;
        for (int py = 0; py < size; ++py)
          for (int px = 0; px < size; ++px)
            d.SetPixel(cellX + col * size + px, y0 + row * size + py, colour);
      }
  }
}

void DrawStrokeText(int x0, int top, std::string_view text, const StrokeFont& font) {
  double scale = StrokeScale();
  // Glyph heights count upwards from the base line and screen rows downwards, so the base line is
  // placed one capital height below the top and y is subtracted from it.
  double baseLine = top + kStrokeCapHeight * scale;
  // The pen keeps its fraction and rounding happens per point, so errors do not add up along the
  // text: letters 2.5 pixels wide start at 0, 2.5 and 5.
  double pen = x0;
  for (char c : text) {
    const StrokeGlyph& g = font.glyphs[static_cast<uint8_t>(c)];
    for (const auto& stroke : g.strokes) {
      for (std::size_t i = 0; i + 1 < stroke.size(); ++i) {
        auto px = [&](const StrokePoint& p) {
          return static_cast<int>(std::lround(pen + p.x * scale));
        };
        auto py = [&](const StrokePoint& p) {
          return static_cast<int>(std::lround(baseLine - p.y * scale));
        };
        // The full pattern keeps letters solid whatever SetLineStyle has set.
        PatternLine(px(stroke[i]), py(stroke[i]), px(stroke[i + 1]), py(stroke[i + 1]), 0xFFFF,
                    state->colour);
      }
      // A stroke of a single point has no segment for the loop above to draw, so it is set as one
      // pixel.
      if (stroke.size() == 1) {
        Device().SetPixel(static_cast<int>(std::lround(pen + stroke[0].x * scale)),
                          static_cast<int>(std::lround(baseLine - stroke[0].y * scale)),
                          static_cast<uint8_t>(state->colour));
      }
    }
    pen += g.width * scale;
  }
}

}  // namespace

// Reading clears the code, so a caller that needs it twice, to test it and to pass it to
// GraphErrorMsg, must keep it.
int GraphResult() {
  int r = state->result;
  state->result = kGraphOk;
  return r;
}

std::string GraphErrorMsg(int code) {
  switch (code) {
    case kGraphOk:
      return "No error";
    case kGraphNotInitialised:
      return "Graphics mode is not on";
    case kGraphNotDetected:
      return "No graphics adapter found";
    case kGraphFileNotFound:
      return "Graphics driver file not found";
    case kGraphInvalidDriver:
      return "Graphics driver not usable";
    case kGraphNoLoadMemory:
      return "No memory to load the graphics driver";
    case kGraphNoScanMemory:
      return "No memory for the fill scan";
    case kGraphNoFloodMemory:
      return "No memory for the flood fill";
    case kGraphFontNotFound:
      return "Font file not found";
    case kGraphNoFontMemory:
      return "No memory to load the font";
    case kGraphInvalidMode:
      return "Graphics mode not available on this driver";
    case kGraphError:
      return "Graphics error";
    case kGraphIoError:
      return "Graphics input/output error";
    case kGraphInvalidFont:
      return "Font data not usable";
    case kGraphInvalidFontNumber:
      return "No such font number";
    default:
      return "Graphics error " + std::to_string(code);
  }
}

// A failure is both returned and left for GraphResult. The argument is ignored: one registration
// serves the EGA and the VGA starts alike.
int RegisterBgiDriver(LinkedDriver /*driver*/) {
  if (state->failDriver != 0) return state->result = state->failDriver;
  state->driverRegistered = true;
  return kEgaDriver;
}

// The font is marked as registered once it has loaded, and its number is returned, which
// SetTextStyle accepts from then on. A failed call does not undo an earlier registration.
int RegisterBgiFont(LinkedFont font) {
  int number = FontNumber(font);
  int fail = state->failFont[number];
  if (fail != 0) return state->result = fail;
  if (!LoadStrokeFont(FaceOf(number))) return state->result = kGraphInvalidFont;
  state->fontRegistered[number] = true;
  return number;
}

void FailDriverRegistration(int code) {
  state->failDriver = code;
}

void FailFontRegistration(LinkedFont font, int code) {
  state->failFont[FontNumber(font)] = code;
}

void FailGraphStart(int code) {
  state->failStart = code;
}

void DetectGraph(int& driver, int& mode) {
  switch (Device().Adapter()) {
    case GraphAdapter::Vga:
      driver = kVgaDriver;
      mode = kVgaHiMode;
      return;
    case GraphAdapter::Ega:
      driver = kEgaDriver;
      mode = kEgaHiMode;
      return;
    case GraphAdapter::None:
      driver = kGraphNotDetected;
      mode = 0;
      state->result = kGraphNotDetected;
      return;
  }
}

// The checks come before the device is touched, so a failed start leaves the screen and the
// drawing settings as they were. On failure driver is overwritten with the error code, so a caller
// must set it again before another try.
void InitGraph(int& driver, int& mode, std::string_view /*driverPath*/) {
  GraphState& s = *state;
  auto fail = [&](int code) {
    s.result = code;
    driver = code;
  };
  if (s.failStart != 0) return fail(s.failStart);
  GraphAdapter adapter = Device().Adapter();
  if (driver == kDetect) {
    DetectGraph(driver, mode);
    // This relies on the code for no adapter being negative and the driver numbers not being so.
    if (driver < 0) return fail(kGraphNotDetected);
  }
  // The adapter must be able to show the mode: a VGA shows the EGA modes too.
  int height = 0;
  // An EGA driver on a VGA adapter gets 350 lines; a VGA driver on an EGA adapter passes neither
  // test and ends as an invalid mode.
  if (driver == kVgaDriver && mode == kVgaHiMode && adapter == GraphAdapter::Vga) {
    height = 480;
  } else if (driver == kEgaDriver && mode == kEgaHiMode && adapter != GraphAdapter::None) {
    height = 350;
  } else if (driver == kVgaDriver || driver == kEgaDriver) {
    return fail(adapter == GraphAdapter::None ? kGraphNotDetected : kGraphInvalidMode);
  } else {
    return fail(kGraphInvalidDriver);
  }
  // No driver file lies in any path: only the registered driver can start.
  if (!s.driverRegistered) return fail(kGraphFileNotFound);
  Device().SetMode(640, height);
  ResetSettings();
  // Hooking again on a second start would save GraphExitProc as its own predecessor, and the exit
  // chain would not get past it.
  if (!s.exitProcInstalled) {
    // At every end of the program graphics mode is left (and the picture written).
    s.savedExitProc = ExitProc;
    ExitProc = GraphExitProc;
    s.exitProcInstalled = true;
  }
  s.result = kGraphOk;
}

// Without graphics mode on this does nothing, so repeated calls write one picture per start.
void CloseGraph() {
  GraphicsDevice& d = Device();
  if (!d.Active()) return;
  d.SetTextMode();
  d.WriteDump();
}

int GetMaxX() {
  return Device().Width() - 1;
}

int GetMaxY() {
  return Device().Height() - 1;
}

int GetMaxColor() {
  return kGraphColours - 1;
}

void GetAspectRatio(int& xAspect, int& yAspect) {
  // 640x350 fills the same 4:3 tube as 640x480, so its pixels are 480/350 times as high.
  yAspect = 10000;
  xAspect = Device().Height() == 350 ? 7750 : 10000;
}

// Numbers wrap at 16, so 17 becomes 1. This works outside graphics mode too, but the next
// InitGraph resets the colour.
void SetColor(int colour) {
  state->colour = colour & 0x0F;
}

int GetColor() {
  return state->colour;
}

// Pixels hold colour numbers, so a new palette code changes the look of what is already drawn.
// Values out of range are refused here, not wrapped as in SetColor.
void SetPalette(int colourNumber, int colour) {
  if (!Ready()) return;
  if (colourNumber < 0 || colourNumber >= kGraphColours || colour < 0 || colour > 63) {
    state->result = kGraphError;
    return;
  }
  Device().palette[static_cast<std::size_t>(colourNumber)] = static_cast<uint8_t>(colour);
  ++Device().changes;
}

// The caller's pattern counts just for kUserBitLn. Style and pattern are stored together at the
// end, so a refused call leaves the old line style whole.
void SetLineStyle(int style, uint16_t pattern, int thickness) {
  GraphState& s = *state;
  uint16_t bits;
  switch (style) {
    case kSolidLn:
      bits = 0xFFFF;
      break;
    case kDottedLn:
      bits = kDottedPattern;
      break;
    case kDashedLn:
      bits = kDashedPattern;
      break;
    case kUserBitLn:
      bits = pattern;
      break;
    default:
      s.result = kGraphError;
      return;
  }
  if (thickness != kNormWidth) {
    s.result = kGraphError;
    return;
  }
  s.lineStyle = style;
  s.linePattern = bits;
}

void SetFillStyle(int pattern, int colour) {
  if (pattern != kEmptyFill && pattern != kSolidFill && pattern != kLtSlashFill) {
    state->result = kGraphError;
    return;
  }
  state->fillPattern = pattern;
  state->fillColour = colour & 0x0F;
}

void PutPixel(int x, int y, int colour) {
  if (!Ready()) return;
  Device().SetPixel(x, y, static_cast<uint8_t>(colour & 0x0F));
}

// Reads the device without the Ready check, so it leaves the result code alone in text mode.
int GetPixel(int x, int y) {
  return Device().Pixel(x, y);
}

void Line(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  StyledLine(x1, y1, x2, y2);
}

// The sides run round from corner to corner, and the line pattern starts afresh on each of them.
void Rectangle(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  StyledLine(x1, y1, x2, y1);
  StyledLine(x2, y1, x2, y2);
  StyledLine(x2, y2, x1, y2);
  StyledLine(x1, y2, x1, y1);
}

void Bar(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  FillArea(x1, y1, x2, y2);
}

void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top) {
  if (!Ready()) return;
  // The slanting edges below start from x2 and y1 as the right and top sides, so the corners must
  // be in order first.
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  FillArea(x1, y1, x2, y2);
  // The outline comes after the fill, which covers the edges too and would otherwise paint over
  // it.
  Rectangle(x1, y1, x2, y2);
  // The depth edges rise three pixels for four across, rounded down: a depth of 10 goes up 7.
  int up = depth * 3 / 4;
  // The right side going back, and the top when asked for.
  StyledLine(x2, y1, x2 + depth, y1 - up);
  StyledLine(x2 + depth, y1 - up, x2 + depth, y2 - up);
  StyledLine(x2 + depth, y2 - up, x2, y2);
  if (top) {
    StyledLine(x1, y1, x1 + depth, y1 - up);
    StyledLine(x1 + depth, y1 - up, x2 + depth, y1 - up);
  }
}

void Circle(int x, int y, int radius) {
  if (!Ready()) return;
  DrawArc(x, y, 0, 360, radius, true);
}

void Arc(int x, int y, int startAngle, int endAngle, int radius) {
  if (!Ready()) return;
  DrawArc(x, y, startAngle, endAngle, radius, false);
}

// Paints what can be reached from the point without crossing the border colour; pixels of other
// colours are painted over. A start off the screen does nothing and sets no error.
void FloodFill(int x, int y, int border) {
  if (!Ready()) return;
  GraphicsDevice& d = Device();
  border &= 0x0F;
  if (!d.OnScreen(x, y)) return;
  // The area is found first and then painted, so a fill pattern whose clear pixels are
  // the background does not make the search run into what it has already filled.
  int w = d.Width(), h = d.Height();
  std::vector<uint8_t> inArea(static_cast<std::size_t>(w * h), 0);
  std::vector<std::pair<int, int>> todo;
  // A pixel is marked when it is put on the list, not when it is taken off, so it is listed once
  // at most and the search ends. The screen test must come first, as the index is worked out from
  // the coordinates.
  auto take = [&](int px, int py) {
    if (!d.OnScreen(px, py)) return;
    std::size_t at = static_cast<std::size_t>(py * w + px);
    if (inArea[at] || d.Pixel(px, py) == border) return;
    inArea[at] = 1;
    todo.push_back({px, py});
  };
  // Just the four straight neighbours are tried, so the fill does not slip through a border line
  // that is joined diagonally.
  auto takeNeighbours = [&](int px, int py) {
    take(px + 1, py);
    take(px - 1, py);
    take(px, py + 1);
    take(px, py - 1);
  };
  // A point on the outline itself: the fill goes on from what lies against it there.
  if (d.Pixel(x, y) == border)
    takeNeighbours(x, y);
  else
    take(x, y);
  std::vector<std::pair<int, int>> area;
  while (!todo.empty()) {
    auto [px, py] = todo.back();
    todo.pop_back();
    area.push_back({px, py});
    takeNeighbours(px, py);
  }
  for (auto [px, py] : area) d.SetPixel(px, py, FillColourAt(px, py));
}

void SetTextStyle(int font, int direction, int size) {
  GraphState& s = *state;
  // This must come before the registration test, which uses font as an index.
  if (font < kDefaultFont || font > kGothicFont) {
    s.result = kGraphInvalidFontNumber;
    return;
  }
  // There is no return here: font and size are still set, and text is drawn horizontally whatever
  // direction was asked for.
  if (direction != kHorizDir) s.result = kGraphError;
  // A stroked font that is not linked would be looked for as a file, and there is none.
  if (font != kDefaultFont && !s.fontRegistered[font]) {
    s.result = kGraphFontNotFound;
    return;
  }
  s.font = font;
  s.textSize = std::clamp(size, 1, 10);
}

void SetTextJustify(int horizontal, int vertical) {
  // The tests rely on the constants running from left to right and from bottom to top. Either both
  // settings change or neither does.
  if (horizontal < kLeftText || horizontal > kRightText || vertical < kBottomText ||
      vertical > kTopText) {
    state->result = kGraphError;
    return;
  }
  state->justifyH = horizontal;
  state->justifyV = vertical;
}

int TextWidth(std::string_view text) {
  auto font = CurrentStrokeFont();
  if (!font) return BitmapTextWidth(text);
  // The units are added up first and rounded once, in step with the unrounded pen in
  // DrawStrokeText: three letters of 2.5 pixels give 8, not 9.
  return static_cast<int>(std::lround(StrokeUnitsWide(*font, text) * StrokeScale()));
}

int TextHeight(std::string_view /*text*/) {
  if (state->font == kDefaultFont) return kBitmapCell * state->textSize;
  return static_cast<int>(std::lround(kStrokeCapHeight * StrokeScale()));
}

void OutTextXY(int x, int y, std::string_view text) {
  if (!Ready()) return;
  int w = TextWidth(text), h = TextHeight(text);
  int x0 = x, y0 = y;
  // The drawing functions want the left and top edges. For x = 100 and a width of 40, centred text
  // starts at 80 and right-justified text at 61, so that its last column is 100.
  if (state->justifyH == kCenterText) x0 = x - w / 2;
  if (state->justifyH == kRightText) x0 = x - w + 1;
  if (state->justifyV == kCenterText) y0 = y - h / 2;
  if (state->justifyV == kBottomText) y0 = y - h + 1;
  auto font = CurrentStrokeFont();
  if (font)
    DrawStrokeText(x0, y0, text, *font);
  else
    DrawBitmapText(x0, y0, text);
}

}  // namespace graph
}  // namespace platform
