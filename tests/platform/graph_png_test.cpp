// The picture as a PNG file: written on leaving graphics mode and at an exit in it, read
// back with its colour numbers and palette.
#include <gtest/gtest.h>

#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"
#include "platform/pascal/runtime.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using namespace platform::graph;

// Draws a picture, leaves graphics mode by CloseGraph or Halt, and reads the written PNG back to
// compare it with the frame buffer. Start and Draw prepare the screen, and a test with its own
// settings calls Restart before them. The last test uses WritePng and ReadPng directly, without
// graphics mode.
class GraphPngTest : public testsupport::PcTest {
 protected:
  void Start() {
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_GE(testsupport::StartGraphics(), 0);
    ASSERT_EQ(GraphResult(), kGraphOk);
  }
  // A picture with every colour in it.
  void Draw() {
    // Sixteen bars of 40 pixels fill the 640 columns; colour 15 covers 600 to 639.
    for (int c = 0; c < 16; ++c) {
      SetFillStyle(kSolidFill, c);
      Bar(c * 40, 0, c * 40 + 39, GetMaxY());
    }
    SetColor(15);
    Line(0, 0, GetMaxX(), GetMaxY());
    PutPixel(1, 0, 9);
  }
  std::string DumpPath() const { return (workDir() / "graph.png").string(); }
};

TEST_F(GraphPngTest, ClosingWritesThePictureAsItIs) {
  for (const char* adapter : {"vga", "ega"}) {
    SCOPED_TRACE(adapter);
    Restart({{"GRAPH_ADAPTER", adapter}});
    Start();
    Draw();
    SetPalette(2, 0x3E);  // green shows as yellow
    // Taken before CloseGraph, so the file is compared with the picture as drawn.
    std::vector<uint8_t> pixels = Pc().graphics->Pixels();
    CloseGraph();
    auto image = ReadPng(DumpPath());
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 640);
    // GetMaxY is called after CloseGraph, so it must still answer for the mode just closed: 479
    // for vga, 349 for ega.
    EXPECT_EQ(image->height, GetMaxY() + 1);
    EXPECT_EQ(image->pixels, pixels);
    EXPECT_EQ(image->At(1, 0), 9);
    ASSERT_EQ(image->palette.size(), 16u);
    for (int c = 0; c < 16; ++c) EXPECT_EQ(image->palette[c], Pc().graphics->PaletteRgb(c));
    EXPECT_EQ(image->palette[2], (std::array<uint8_t, 3>{0xFF, 0xFF, 0x55}));
    EXPECT_EQ(image->palette[0], (std::array<uint8_t, 3>{0, 0, 0}));
  }
}

TEST_F(GraphPngTest, AnExitInGraphicsModeWritesThePicture) {
  extraSettings_["GRAPH_DUMP"] = "last.png";
  Restart();
  Start();
  Draw();
  // RunUntilHalt hands back the exit code, so the test goes on and can look at the file written
  // during the halt.
  EXPECT_EQ(RunUntilHalt([] { Halt(4); }), 4);
  EXPECT_FALSE(Pc().graphics->Active());
  auto image = ReadPng((workDir() / "last.png").string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, Pc().graphics->Pixels());
}

TEST_F(GraphPngTest, AnEmptyDumpSettingWritesNothing) {
  Restart({{"GRAPH_DUMP", ""}});
  Start();
  CloseGraph();
  EXPECT_FALSE(FileExists("graph.png"));
  EXPECT_FALSE(ReadPng(DumpPath()));
}

TEST_F(GraphPngTest, OnlyIndexedPicturesAreRead) {
  WriteFile("text.png", "not a picture");
  EXPECT_FALSE(ReadPng((workDir() / "text.png").string()));
  IndexedImage odd;  // an odd width packs half a byte at the end of each row
  odd.width = 3;
  odd.height = 2;
  // Each row is three pixels of four bits, 12 bits in two bytes. If the spare half byte were read
  // as a pixel, the second row would no longer start with 0, 7, 8.
  odd.pixels = {1, 2, 15, 0, 7, 8};
  odd.palette.assign(16, {1, 2, 3});
  ASSERT_TRUE(WritePng((workDir() / "odd.png").string(), odd));
  auto back = ReadPng((workDir() / "odd.png").string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixels, odd.pixels);
  EXPECT_EQ(back->palette, odd.palette);
  // WritePng does not make the missing folder; it returns false.
  EXPECT_FALSE(WritePng((workDir() / "missing" / "x.png").string(), odd));
}

}  // namespace
