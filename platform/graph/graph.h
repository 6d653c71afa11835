// The graphics adapter and the graphics library the programs draw with: a frame buffer of
// 16 colours in the mode the start chooses (VGA 640x480 with square pixels, EGA 640x350
// with its taller pixels), the library's result codes, lines in the line styles, bars and
// fill patterns, rectangles, circles and arcs corrected by the aspect ratio, flood fill,
// text in the 8x8 bitmap font and in the stroked fonts, pixel read, the 16-entry palette.
//
// Coordinates are pixels from the top-left corner (0, 0) to (GetMaxX, GetMaxY). Every
// shape includes both of its corners and is clipped to the screen; nothing is drawn while
// graphics mode is off (the result is then kGraphNotInitialised). Drawing charges no
// PC time: the adapter's memory is not on the port bus.
//
// The text screen stays in its video memory while graphics mode is on; the backends show
// the frame buffer instead, and closing graphics mode shows the text screen as it was.
// Leaving graphics mode (CloseGraph, or the end of the program while it is on) writes the
// picture as a PNG file.
//
// Settings (PC_ in the environment of a program):
//   GRAPH_ADAPTER  the PC's adapter, as detection finds it: vga (640x480, the
//                  default), ega (640x350) or none (detection fails); a program whose
//                  PC has another adapter declares it (DeclareAdapter), the setting
//                  still wins
//   GRAPH_DUMP     file the picture is written to on leaving graphics mode, default
//                  graph.png in the working directory; empty: none
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Pc;

enum class GraphAdapter { None, Ega, Vga };

inline constexpr int kGraphColours = 16;
inline constexpr int kGraphMaxWidth = 640;
inline constexpr int kGraphMaxHeight = 480;

// The adapter: its memory of one colour number (0..15) per pixel, its palette of 16
// entries (6-bit EGA colour codes: bits 0..2 blue, green, red at two thirds, bits 3..5 the
// same at one third), and whether graphics mode is on.
class GraphicsDevice {
 public:
  explicit GraphicsDevice(Pc& thePc);
  virtual ~GraphicsDevice() = default;

  // The adapter detection finds: the setting GRAPH_ADAPTER when given, else the one the
  // program declared for its PC, else VGA.
  GraphAdapter Adapter() const;
  void DeclareAdapter(GraphAdapter adapter) { declared_ = adapter; }

  bool Active() const { return active_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Colour number of a pixel; 0 outside the screen.
  uint8_t Pixel(int x, int y) const {
    return OnScreen(x, y) ? pixels_[static_cast<std::size_t>(y * width_ + x)] : 0;
  }
  void SetPixel(int x, int y, uint8_t colour) {
    if (!OnScreen(x, y)) return;
    pixels_[static_cast<std::size_t>(y * width_ + x)] = colour & 0x0F;
    ++changes;
  }
  // The pixels x1..x2 of row y (both on the screen, x1 <= x2) in one colour.
  void SetSpan(int x1, int x2, int y, uint8_t colour) {
    uint8_t* row = pixels_.data() + static_cast<std::size_t>(y * width_);
    std::fill(row + x1, row + x2 + 1, static_cast<uint8_t>(colour & 0x0F));
    changes += static_cast<uint64_t>(x2 - x1 + 1);
  }
  // The pixels x..x+7 of row y whose bits are set in bits (bit 7 first) in one colour, as
  // far as they lie on the screen.
  void SetRowBits(int x, int y, uint8_t bits, uint8_t colour) {
    if (bits == 0 || y < 0 || y >= height_) return;
    uint8_t* row = pixels_.data() + static_cast<std::size_t>(y * width_);
    for (int i = 0; i < 8; ++i) {
      if (!(bits & (0x80 >> i)) || x + i < 0 || x + i >= width_) continue;
      row[x + i] = colour & 0x0F;
      ++changes;
    }
  }
  bool OnScreen(int x, int y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }
  // The pixels row by row, Width() x Height() colour numbers.
  const std::vector<uint8_t>& Pixels() const { return pixels_; }

  std::array<uint8_t, kGraphColours> palette{};
  // The red, green and blue of a palette entry (0..255 each).
  std::array<uint8_t, 3> PaletteRgb(int colour) const;
  // Counts every change of the picture or the palette, so a backend knows when to redraw.
  uint64_t changes = 0;

  // The picture reduced to 80 x 50 blocks, row by row, for a text terminal's half cells:
  // each block of 8 pixels across (1/50 of the height down) shows its most frequent colour
  // other than 0 when that covers a sixteenth of it (so a line of one pixel shows), else 0.
  static constexpr int kCoarseColumns = 80, kCoarseRows = 50;
  std::vector<uint8_t> CoarsePicture() const;

  // Switches graphics mode on with the given size (all pixels 0, the default palette) or
  // off (the pixels stay as they were).
  void SetMode(int width, int height);
  void SetTextMode();
  // Writes the picture to the file of setting GRAPH_DUMP; false when it cannot be written.
  bool WriteDump() const;

 private:
  Pc& pc_;
  GraphAdapter setting_ = GraphAdapter::Vga;
  bool settingGiven_ = false;
  GraphAdapter declared_ = GraphAdapter::Vga;
  bool active_ = false;
  int width_ = kGraphMaxWidth, height_ = kGraphMaxHeight;
  std::vector<uint8_t> pixels_;
};

namespace graph {

// ---- result codes -------------------------------------------------------------------
inline constexpr int kGraphOk = 0;
inline constexpr int kGraphNotInitialised = -1;
inline constexpr int kGraphNotDetected = -2;
inline constexpr int kGraphFileNotFound = -3;
inline constexpr int kGraphInvalidDriver = -4;
inline constexpr int kGraphNoLoadMemory = -5;
inline constexpr int kGraphNoScanMemory = -6;
inline constexpr int kGraphNoFloodMemory = -7;
inline constexpr int kGraphFontNotFound = -8;
inline constexpr int kGraphNoFontMemory = -9;
inline constexpr int kGraphInvalidMode = -10;
inline constexpr int kGraphError = -11;
inline constexpr int kGraphIoError = -12;
inline constexpr int kGraphInvalidFont = -13;
inline constexpr int kGraphInvalidFontNumber = -14;

// The result of the last graphics call that sets one; reading it sets it back to kGraphOk.
int GraphResult();
// Our text for a result code.
std::string GraphErrorMsg(int code);

// ---- drivers, fonts and the start -----------------------------------------------------
// The driver and the fonts linked into the program, registered from memory so that no
// driver or font file is needed. Registration returns the driver's or font's number, or a
// negative result code.
enum class LinkedDriver { EgaVga };
enum class LinkedFont { Gothic, SansSerif, Small, Triplex };
int RegisterBgiDriver(LinkedDriver driver);
int RegisterBgiFont(LinkedFont font);

inline constexpr int kDetect = 0;
inline constexpr int kEgaDriver = 3;
inline constexpr int kVgaDriver = 9;
inline constexpr int kEgaHiMode = 1;  // 640x350
inline constexpr int kVgaHiMode = 2;  // 640x480

// The adapter detection finds, as a driver and its highest mode; driver kGraphNotDetected
// when there is none.
void DetectGraph(int& driver, int& mode);
// Starts graphics mode: driver kDetect takes what detection finds. Needs the EGA/VGA
// driver registered (no driver file is ever found in the path). On success the screen is
// cleared and every setting below is at its default; on failure driver holds the result
// code.
void InitGraph(int& driver, int& mode, std::string_view driverPath);
// Back to the text screen as it was; the picture is written out (setting GRAPH_DUMP).
// Harmless when graphics mode is off.
void CloseGraph();

// Tests make the next registrations or the start fail with the given result code (0: no
// failure).
void FailDriverRegistration(int code);
void FailFontRegistration(LinkedFont font, int code);
void FailGraphStart(int code);

// ---- the screen ---------------------------------------------------------------------
int GetMaxX();
int GetMaxY();
int GetMaxColor();
// Width to height of a pixel as xAspect / yAspect (yAspect 10000).
void GetAspectRatio(int& xAspect, int& yAspect);

// ---- colours, lines, fills ----------------------------------------------------------
void SetColor(int colour);
int GetColor();
// Palette entry colourNumber (0..15) shows EGA colour code colour (0..63).
void SetPalette(int colourNumber, int colour);

inline constexpr int kSolidLn = 0;
inline constexpr int kDottedLn = 1;
inline constexpr int kDashedLn = 3;
inline constexpr int kUserBitLn = 4;
inline constexpr int kNormWidth = 1;
// The dotted and dashed lines' patterns: bit 15 is a line's first pixel, and the pattern
// repeats every 16 pixels from it.
inline constexpr uint16_t kDottedPattern = 0xAAAA;  // every other pixel
inline constexpr uint16_t kDashedPattern = 0xF8F8;  // 5 pixels on, 3 off
// The pattern is used with kUserBitLn only.
void SetLineStyle(int style, uint16_t pattern, int thickness);

inline constexpr int kEmptyFill = 0;  // the background colour 0
inline constexpr int kSolidFill = 1;
inline constexpr int kLtSlashFill = 3;  // thin lines rising to the right, every 8 pixels
void SetFillStyle(int pattern, int colour);

void PutPixel(int x, int y, int colour);
// The colour number at (x, y); 0 off the screen.
int GetPixel(int x, int y);

void Line(int x1, int y1, int x2, int y2);
// The four sides in the line style and colour.
void Rectangle(int x1, int y1, int x2, int y2);
// The area filled in the fill style, without outline.
void Bar(int x1, int y1, int x2, int y2);
// A bar with an outline in the line colour and a depth drawn up and to the right (depth
// pixels across, three quarters of that up), its top drawn when top is set.
void Bar3D(int x1, int y1, int x2, int y2, int depth, bool top);
// Circles and arcs: the vertical radius is the horizontal one times the aspect ratio, so
// they look round on the screen. Angles in degrees counter-clockwise from 3 o'clock; an
// arc from a start above its end passes 0.
void Circle(int x, int y, int radius);
void Arc(int x, int y, int startAngle, int endAngle, int radius);
// Fills the area around (x, y) bounded by pixels of the border colour with the fill
// style. A point of the border colour itself starts the fill at the pixels next to it
// (left, right, above, below) that are not of that colour: a point on an outline fills
// what lies against it there. No pixel of the border colour is ever painted.
void FloodFill(int x, int y, int border);

// ---- text ---------------------------------------------------------------------------
inline constexpr int kDefaultFont = 0;  // the 8x8 bitmap font
inline constexpr int kTriplexFont = 1;
inline constexpr int kSmallFont = 2;
inline constexpr int kSansSerifFont = 3;
inline constexpr int kGothicFont = 4;
inline constexpr int kHorizDir = 0;
inline constexpr int kLeftText = 0;
inline constexpr int kCenterText = 1;
inline constexpr int kRightText = 2;
inline constexpr int kBottomText = 0;
inline constexpr int kTopText = 2;

// Font, direction (horizontal only) and size 1..10: the bitmap font at size n has cells of
// 8n x 8n pixels; a stroked font at size 4 has capitals 21 pixels high (Small: half that).
// A stroked font that was not registered gives kGraphFontNotFound and keeps the font.
void SetTextStyle(int font, int direction, int size);
// Where OutTextXY puts the text's box relative to its point: left (the box starts at x),
// centre, right (the box ends at x); top (the box's top row at y), centre, bottom (its
// bottom row at y). Stroked fonts hang their descenders below the box.
void SetTextJustify(int horizontal, int vertical);
void OutTextXY(int x, int y, std::string_view text);
int TextWidth(std::string_view text);
int TextHeight(std::string_view text);

}  // namespace graph
}  // namespace platform
