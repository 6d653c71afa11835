// Text on the graphics screen: the 8x8 bitmap font at sizes 1 and 2 in each justification,
// the stroked fonts and their registration.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/graph/bitmap_font.h"
#include "platform/graph/graph.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using namespace platform::graph;

struct Box {
  int x1, y1, x2, y2;
  bool operator==(const Box&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Box& b) {
  return o << "(" << b.x1 << "," << b.y1 << ")-(" << b.x2 << "," << b.y2 << ")";
}

class GraphTextTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ASSERT_GE(testsupport::StartGraphics(), 0);
    ASSERT_EQ(GraphResult(), kGraphOk);
  }
  // The smallest box around every pixel that is not 0.
  static Box Inked() {
    Box b{9999, 9999, -1, -1};
    for (int y = 0; y <= GetMaxY(); ++y)
      for (int x = 0; x <= GetMaxX(); ++x)
        if (GetPixel(x, y) != 0) {
          b.x1 = std::min(b.x1, x);
          b.y1 = std::min(b.y1, y);
          b.x2 = std::max(b.x2, x);
          b.y2 = std::max(b.y2, y);
        }
    return b;
  }
  void Clear() {
    SetFillStyle(kSolidFill, 0);
    Bar(0, 0, GetMaxX(), GetMaxY());
  }
};

TEST_F(GraphTextTest, BitmapTextBoxesInEachJustification) {
  // "HH": each H stands in columns 1..5 and rows 0..6 of its 8x8 cell.
  struct Case {
    int horizontal, vertical, size;
    Box inked;
  } cases[] = {
      {kLeftText, kTopText, 1, {101, 50, 113, 56}},      // cells (100,50)-(115,57)
      {kCenterText, kCenterText, 1, {93, 46, 105, 52}},  // cells (92,46)-(107,53)
      {kRightText, kBottomText, 1, {86, 43, 98, 49}},    // cells (85,43)-(100,50)
      {kLeftText, kTopText, 2, {102, 50, 127, 63}},      // cells (100,50)-(131,65)
      {kCenterText, kCenterText, 2, {86, 42, 111, 55}},  // cells (84,42)-(115,57)
  };
  SetColor(15);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.horizontal << " " << c.vertical << " size " << c.size);
    Clear();
    SetTextStyle(kDefaultFont, kHorizDir, c.size);
    SetTextJustify(c.horizontal, c.vertical);
    OutTextXY(100, 50, "HH");
    EXPECT_EQ(Inked(), c.inked);
    EXPECT_EQ(TextWidth("HH"), 16 * c.size);
    EXPECT_EQ(TextHeight("HH"), 8 * c.size);
  }
  EXPECT_EQ(GraphResult(), kGraphOk);
  SetTextStyle(kDefaultFont, kHorizDir, 1);
  EXPECT_EQ(TextWidth("Indtast x nr .. "), 128);
}

TEST_F(GraphTextTest, TextIsInTheDrawingColourAndClipped) {
  SetColor(1);
  OutTextXY(636, 476, "W");
  EXPECT_EQ(Inked(), (Box{637, 476, 639, 479}));
  EXPECT_EQ(GetPixel(637, 476), 1);
}

TEST_F(GraphTextTest, EveryPrintableCharacterHasAGlyphOfItsOwn) {
  std::set<BitmapGlyph> seen;
  for (int c = 0x21; c <= 0x7E; ++c) {
    const BitmapGlyph& g = GlyphOf(static_cast<uint8_t>(c));
    EXPECT_NE(g, BitmapGlyph{}) << char(c);
    // Column 0 stays clear, so characters never touch.
    for (uint8_t row : g) EXPECT_EQ(row & 0x80, 0) << char(c);
    seen.insert(g);
  }
  EXPECT_EQ(seen.size(), 94u);
  EXPECT_EQ(GlyphOf(' '), BitmapGlyph{});
  EXPECT_EQ(GlyphOf(0x9B), BitmapGlyph{});
}

TEST_F(GraphTextTest, StrokedFontsAreRegisteredAndDrawn) {
  struct Registered {
    LinkedFont font;
    int number;
  } fonts[] = {{LinkedFont::Gothic, kGothicFont},
               {LinkedFont::SansSerif, kSansSerifFont},
               {LinkedFont::Small, kSmallFont},
               {LinkedFont::Triplex, kTriplexFont}};
  // Before registration a stroked font is looked for as a file, which is not there.
  SetTextStyle(kTriplexFont, kHorizDir, 4);
  EXPECT_EQ(GraphResult(), kGraphFontNotFound);
  EXPECT_EQ(TextWidth("H"), 8);  // still the bitmap font
  for (const Registered& f : fonts) EXPECT_EQ(RegisterBgiFont(f.font), f.number);
  EXPECT_EQ(GraphResult(), kGraphOk);

  // Triplex "H" is 24 units wide, its strokes 2..22; capitals 21 units high, one unit a
  // pixel at size 4.
  SetColor(11);
  SetTextStyle(kTriplexFont, kHorizDir, 4);
  EXPECT_EQ(TextWidth("H"), 24);
  EXPECT_EQ(TextHeight("H"), 21);
  OutTextXY(100, 50, "H");
  EXPECT_EQ(Inked(), (Box{102, 50, 122, 71}));
  Clear();
  SetTextJustify(kCenterText, kCenterText);
  OutTextXY(300, 100, "H");
  EXPECT_EQ(Inked(), (Box{290, 90, 310, 111}));

  // Larger sizes scale every stroke; the titles fit their boxes.
  SetTextStyle(kTriplexFont, kHorizDir, 7);
  EXPECT_EQ(TextHeight("Sowari"), 37);
  EXPECT_LT(TextWidth("Sowari"), 225);
  SetTextStyle(kGothicFont, kHorizDir, 4);
  EXPECT_LT(TextWidth("roed spiller"), 253);
  SetTextStyle(kSmallFont, kHorizDir, 4);
  EXPECT_EQ(TextHeight("H"), 11);
  SetTextStyle(kSansSerifFont, kHorizDir, 3);
  EXPECT_GT(TextWidth("Brunvik"), 0);
  EXPECT_EQ(GraphResult(), kGraphOk);
}

TEST_F(GraphTextTest, FontRegistrationFailuresCanBeInjected) {
  FailFontRegistration(LinkedFont::Small, kGraphInvalidFont);
  EXPECT_EQ(RegisterBgiFont(LinkedFont::Gothic), kGothicFont);
  EXPECT_EQ(RegisterBgiFont(LinkedFont::Small), kGraphInvalidFont);
  EXPECT_EQ(GraphResult(), kGraphInvalidFont);
  EXPECT_EQ(GraphErrorMsg(kGraphInvalidFont), "Font data not usable");
  SetTextStyle(kSmallFont, kHorizDir, 4);
  EXPECT_EQ(GraphResult(), kGraphFontNotFound);
}

}  // namespace
