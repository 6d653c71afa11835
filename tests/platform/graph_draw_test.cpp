// Drawing on the frame buffer: line ends and styles, clipping, corners of bars and
// rectangles, pixel read off the screen, circles and arcs with the aspect ratio, flood
// fill, the light-slash pattern, the three-dimensional bar and the palette.
#include <gtest/gtest.h>

#include <string>

#include "platform/graph/graph.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using namespace platform::graph;

class GraphDrawTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    Start();
  }
  void Start() {
    ASSERT_GE(testsupport::StartGraphics(), 0);
    ASSERT_EQ(GraphResult(), kGraphOk);
  }
  // The colours of row y from x1 to x2 as hex digits, '.' for 0.
  static std::string Row(int y, int x1, int x2) {
    std::string s;
    for (int x = x1; x <= x2; ++x) {
      int c = GetPixel(x, y);
      s += c == 0 ? '.' : "0123456789ABCDEF"[c];
    }
    return s;
  }
  static std::string Column(int x, int y1, int y2) {
    std::string s;
    for (int y = y1; y <= y2; ++y) s += Row(y, x, x);
    return s;
  }
  static int Count(int colour) {
    int n = 0;
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x) n += GetPixel(x, y) == colour;
    return n;
  }
};

TEST_F(GraphDrawTest, LinesIncludeBothEnds) {
  SetColor(12);
  Line(10, 5, 14, 5);
  Line(20, 9, 20, 6);  // drawn upwards
  Line(30, 0, 33, 3);
  EXPECT_EQ(Row(5, 9, 15), ".CCCCC.");
  EXPECT_EQ(Column(20, 5, 10), ".CCCC.");
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(GetPixel(30 + i, i), 12);
  Line(40, 40, 40, 40);  // a point
  EXPECT_EQ(Row(40, 39, 41), ".C.");
}

TEST_F(GraphDrawTest, EachLineStyleOnA32PixelLine) {
  struct Case {
    int style;
    uint16_t pattern;
    const char* pixels;
  } cases[] = {
      {kSolidLn, 0, "FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF"},
      {kDottedLn, 0, "F.F.F.F.F.F.F.F.F.F.F.F.F.F.F.F."},
      {kDashedLn, 0, "FFFFF...FFFFF...FFFFF...FFFFF..."},
      {kUserBitLn, 0xC3C3, "FF....FFFF....FFFF....FFFF....FF"},
      {kUserBitLn, 0x8001, "F..............FF..............F"},
  };
  int y = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.style);
    SetLineStyle(c.style, c.pattern, kNormWidth);
    Line(100, y, 131, y);
    EXPECT_EQ(Row(y, 100, 131), c.pixels);
    // The pattern starts at the line's first pixel, whichever way it runs.
    Line(131, y + 1, 100, y + 1);
    std::string back = Row(y + 1, 100, 131);
    EXPECT_EQ(std::string(back.rbegin(), back.rend()), c.pixels);
    y += 5;
  }
  EXPECT_EQ(GraphResult(), kGraphOk);
  SetLineStyle(7, 0, kNormWidth);
  EXPECT_EQ(GraphResult(), kGraphError);
}

TEST_F(GraphDrawTest, ShapesAreClippedToTheScreen) {
  SetColor(15);
  Line(-10, 2, 5, 2);
  EXPECT_EQ(Row(2, 0, 6), "FFFFFF.");
  Line(630, 479, 700, 479);
  EXPECT_EQ(Row(479, 628, 639), "..FFFFFFFFFF");
  SetFillStyle(kSolidFill, 2);
  Bar(-5, -5, 1, 1);
  EXPECT_EQ(Row(0, 0, 2), "22.");
  EXPECT_EQ(Row(1, 0, 2), "22.");
  Bar(638, 478, 900, 900);
  EXPECT_EQ(Row(479, 637, 639), "F22");
  Bar(700, 10, 800, 20);  // wholly off the screen: nothing
  Bar(10, -20, 20, -5);
  EXPECT_EQ(Count(2), 8);
  // Reading off the screen gives 0 and writes nothing.
  PutPixel(640, 0, 5);
  PutPixel(-1, 3, 5);
  EXPECT_EQ(GetPixel(640, 0), 0);
  EXPECT_EQ(GetPixel(-1, 3), 0);
  EXPECT_EQ(GetPixel(0, 480), 0);
  EXPECT_EQ(Count(5), 0);
}

TEST_F(GraphDrawTest, BarAndRectangleCornersAreInclusive) {
  SetFillStyle(kSolidFill, 14);
  Bar(12, 22, 10, 20);  // corners in either order
  EXPECT_EQ(Row(19, 9, 13), ".....");
  EXPECT_EQ(Row(20, 9, 13), ".EEE.");
  EXPECT_EQ(Row(22, 9, 13), ".EEE.");
  EXPECT_EQ(Row(23, 9, 13), ".....");
  SetColor(11);
  Rectangle(30, 30, 34, 33);
  EXPECT_EQ(Row(30, 29, 35), ".BBBBB.");
  EXPECT_EQ(Row(31, 29, 35), ".B...B.");
  EXPECT_EQ(Row(33, 29, 35), ".BBBBB.");
  EXPECT_EQ(Row(34, 29, 35), ".......");
  // The whole screen's frame, as the histogram draws it.
  Rectangle(0, 0, GetMaxX(), GetMaxY());
  EXPECT_EQ(GetPixel(0, 0), 11);
  EXPECT_EQ(GetPixel(639, 479), 11);
  EXPECT_EQ(GetPixel(639, 0), 11);
  EXPECT_EQ(GetPixel(0, 479), 11);
}

TEST_F(GraphDrawTest, EmptyAndLightSlashFills) {
  SetFillStyle(kSolidFill, 9);
  Bar(0, 0, 15, 15);
  SetFillStyle(kEmptyFill, 9);
  Bar(0, 0, 3, 0);
  EXPECT_EQ(Row(0, 0, 4), "....9");
  SetFillStyle(kLtSlashFill, 1);
  Bar(0, 0, 15, 7);
  // A thin line rising to the right every 8 pixels, on the screen's 8x8 grid.
  EXPECT_EQ(Row(0, 0, 15), ".......1.......1");
  EXPECT_EQ(Row(1, 0, 15), "......1.......1.");
  EXPECT_EQ(Row(7, 0, 15), "1.......1.......");
  SetFillStyle(5, 1);
  EXPECT_EQ(GraphResult(), kGraphError);
}

TEST_F(GraphDrawTest, CirclesUseTheAspectRatio) {
  SetColor(14);
  Circle(100, 100, 30);
  // Square pixels: as high as wide.
  EXPECT_EQ(GetPixel(130, 100), 14);
  EXPECT_EQ(GetPixel(70, 100), 14);
  EXPECT_EQ(GetPixel(100, 70), 14);
  EXPECT_EQ(GetPixel(100, 130), 14);
  EXPECT_EQ(GetPixel(131, 100) + GetPixel(100, 131) + GetPixel(100, 100), 0);

  Restart({{"GRAPH_ADAPTER", "ega"}});
  Start();
  SetColor(1);
  Circle(100, 100, 30);
  EXPECT_EQ(GetPixel(130, 100), 1);
  EXPECT_EQ(GetPixel(100, 77), 1);  // 30 x 0.775 = 23
  EXPECT_EQ(GetPixel(100, 123), 1);
  EXPECT_EQ(GetPixel(100, 76) + GetPixel(100, 124), 0);
}

TEST_F(GraphDrawTest, TheSowingBoardOutlineIsClosed) {
  // Lines and arcs of radius 125 on the EGA screen meet, so the fill stays inside.
  Restart({{"GRAPH_ADAPTER", "ega"}});
  Start();
  SetColor(1);
  Line(110, 104, 490, 104);
  Line(110, 296, 490, 296);
  Arc(125, 200, 90, 270, 125);
  Arc(475, 200, 270, 90, 125);  // past 0
  EXPECT_EQ(GetPixel(0, 200), 1);
  EXPECT_EQ(GetPixel(600, 200), 1);
  EXPECT_EQ(GetPixel(601, 200) + GetPixel(300, 200), 0);
  EXPECT_EQ(GetPixel(125, 104), 1);
  EXPECT_EQ(GetPixel(475, 296), 1);
  SetFillStyle(kSolidFill, 1);
  FloodFill(300, 200, 1);
  EXPECT_EQ(GetPixel(300, 200), 1);
  EXPECT_EQ(GetPixel(3, 200), 1);
  EXPECT_EQ(GetPixel(10, 110), 0);  // beyond the arc's corner
  EXPECT_EQ(GetPixel(300, 103), 0);
  EXPECT_EQ(GetPixel(300, 297), 0);
  EXPECT_EQ(GetPixel(0, 0) + GetPixel(639, 0) + GetPixel(0, 349) + GetPixel(639, 349), 0);
}

TEST_F(GraphDrawTest, ArcsCoverTheirAnglesOnly) {
  SetColor(10);
  Arc(200, 200, 0, 90, 20);
  EXPECT_EQ(GetPixel(220, 200), 10);  // 0 degrees, 3 o'clock
  EXPECT_EQ(GetPixel(200, 180), 10);  // 90 degrees, up
  EXPECT_EQ(GetPixel(180, 200), 0);
  EXPECT_EQ(GetPixel(200, 220), 0);
  Arc(300, 200, 180, 0, 20);  // the lower half, passing 360
  EXPECT_EQ(GetPixel(280, 200), 10);
  EXPECT_EQ(GetPixel(320, 200), 10);
  EXPECT_EQ(GetPixel(300, 220), 10);
  EXPECT_EQ(GetPixel(300, 180), 0);
}

TEST_F(GraphDrawTest, FloodFillStopsAtTheBorderColourOnly) {
  SetColor(4);
  Rectangle(10, 10, 20, 20);
  SetColor(7);
  Line(12, 15, 18, 15);  // another colour inside is filled over
  SetFillStyle(kSolidFill, 2);
  FloodFill(15, 12, 4);
  EXPECT_EQ(Row(15, 9, 21), ".42222222224.");
  EXPECT_EQ(Row(9, 9, 21), ".............");
  EXPECT_EQ(Count(2), 81);
  // From a point on the outline the fill takes what lies against it there (above it the
  // side is doubled), and the outline keeps its colour.
  SetColor(4);
  Line(10, 9, 20, 9);
  SetFillStyle(kSolidFill, 5);
  FloodFill(15, 10, 4);
  EXPECT_EQ(Count(5), 81);
  EXPECT_EQ(Row(10, 9, 21), ".44444444444.");
  // A pattern fill leaves background pixels inside and still ends at the border.
  SetColor(6);
  Rectangle(40, 40, 56, 48);
  SetFillStyle(kLtSlashFill, 1);
  FloodFill(45, 45, 6);
  EXPECT_EQ(Row(46, 40, 56), "61.......1......6");
  EXPECT_EQ(Row(47, 40, 56), "6.......1.......6");
  EXPECT_EQ(GetPixel(39, 47) + GetPixel(57, 47), 0);
}

TEST_F(GraphDrawTest, Bar3DHasItsSideAndTop) {
  SetColor(4);
  SetFillStyle(kSolidFill, 4);
  Bar3D(100, 100, 120, 110, 8, true);
  EXPECT_EQ(GetPixel(110, 105), 4);  // the face
  EXPECT_EQ(GetPixel(128, 94), 4);   // back corner: 8 across, 6 up
  EXPECT_EQ(GetPixel(108, 94), 4);   // the top's back edge
  EXPECT_EQ(GetPixel(128, 104), 4);  // the side's back edge
  EXPECT_EQ(GetPixel(124, 98), 0);   // the side is not filled
  Bar3D(200, 100, 220, 110, 8, false);
  EXPECT_EQ(GetPixel(208, 94), 0);  // no top
  EXPECT_EQ(GetPixel(228, 94), 4);
}

TEST_F(GraphDrawTest, PaletteEntriesChangeTheColoursShown) {
  EXPECT_EQ(Pc().graphics->PaletteRgb(6), (std::array<uint8_t, 3>{0xAA, 0x55, 0x00}));
  EXPECT_EQ(Pc().graphics->PaletteRgb(15), (std::array<uint8_t, 3>{0xFF, 0xFF, 0xFF}));
  SetPalette(1, 0x3C);  // blue shows as light red
  EXPECT_EQ(Pc().graphics->PaletteRgb(1), (std::array<uint8_t, 3>{0xFF, 0x55, 0x55}));
  EXPECT_EQ(GraphResult(), kGraphOk);
  SetPalette(16, 1);
  EXPECT_EQ(GraphResult(), kGraphError);
}

TEST_F(GraphDrawTest, TheCoarsePictureKeepsThinLines) {
  // Blocks of 8 x 9.6 pixels on the VGA screen: a one-pixel bar shows in its block, a
  // single pixel does not; the commonest colour but black wins.
  SetColor(15);
  Line(100, 0, 100, 20);  // column 12, blocks 0 and 1 (rows 0..9 and 9..18) and 2 partly
  PutPixel(300, 300, 4);
  SetFillStyle(kSolidFill, 14);
  Bar(400, 0, 407, 9);
  SetColor(1);
  Line(400, 0, 407, 0);
  std::vector<uint8_t> blocks = Pc().graphics->CoarsePicture();
  ASSERT_EQ(blocks.size(), 80u * 50u);
  auto at = [&](int column, int row) {
    return blocks[static_cast<std::size_t>(row * 80 + column)];
  };
  EXPECT_EQ(at(12, 0), 15);
  EXPECT_EQ(at(12, 1), 15);
  EXPECT_EQ(at(13, 0), 0);
  EXPECT_EQ(at(37, 31), 0);  // the lone pixel
  EXPECT_EQ(at(50, 0), 14);
}

}  // namespace
