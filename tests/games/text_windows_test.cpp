/*
 * Checks nested text windows, their frames, key reading and the cursor shape against the video
 * memory, cursor and keyboard of the test PC. The fixture runs InitWindows before each test, since
 * opening a window relies on its save buffers. The nesting tests take a ScreenState before an
 * opening and expect the matching CloseWindow, last opened first, to bring back that same state.
 */
#include "games/text_windows.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/kit/crt.h"
#include "platform/pascal/random.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace kit = platform::kit;

// What closing a window must bring back.
struct ScreenState {
  // 80 x 25 cells of two bytes each, character and attribute.
  std::array<uint8_t, 4000> video;
  uint8_t attr;
  kit::TextWindow window;
  int x, y;
  bool operator==(const ScreenState& o) const {
    return video == o.video && attr == o.attr && window.x1 == o.window.x1 &&
           window.y1 == o.window.y1 && window.x2 == o.window.x2 && window.y2 == o.window.y2 &&
           x == o.x && y == o.y;
  }
};

class TextWindowsTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    games::InitWindows();
  }
  ScreenState State() {
    return {Pc().screen->video, kit::TextAttr, kit::CurrentWindow(), kit::WhereX(), kit::WhereY()};
  }
  // Random characters and attributes make a cell that is restored wrongly or to the wrong place
  // show up, which a blank screen would hide.
  void RandomScreen() {
    for (auto& b : Pc().screen->video) b = static_cast<uint8_t>(platform::Random(256));
  }
};

TEST_F(TextWindowsTest, NestedWindowsComeBackExactly) {
  RandomScreen();
  kit::TextAttr = 0x5E;
  kit::Window(5, 4, 60, 20);
  kit::GotoXY(7, 3);
  std::vector<ScreenState> before;
  const int corners[3][4] = {{2, 2, 40, 12}, {10, 5, 70, 22}, {1, 1, 80, 25}};
  for (int i = 0; i < 3; ++i) {
    // Taken after the write into the window below, so each level must restore that text and its
    // cursor too, not just the first screen.
    before.push_back(State());
    games::OpenWindow(corners[i][0], corners[i][1], corners[i][2], corners[i][3], 14, 4, " w ");
    EXPECT_EQ(games::WindowLevel, i + 1);
    kit::Write("inside the window");
    EXPECT_FALSE(State() == before.back());
  }
  for (int i = 2; i >= 0; --i) {
    games::CloseWindow();
    EXPECT_TRUE(State() == before[i]) << "level " << i + 1;
  }
  EXPECT_EQ(games::WindowLevel, 0);
  games::CloseWindow();  // none open: ignored
  EXPECT_TRUE(State() == before[0]);
  EXPECT_EQ(games::WindowLevel, 0);
}

TEST_F(TextWindowsTest, EleventhWindowIsIgnored) {
  RandomScreen();
  ScreenState tenth{};
  for (int i = 1; i <= 10; ++i) {
    // The state just before the tenth opening: the refused eleventh must not overwrite what level
    // 10 saved, or the close below would bring back the wrong screen.
    if (i == 10) tenth = State();
    games::OpenWindow(i, i, 40 + i, 10 + i, 15, i % 8, "");
  }
  const ScreenState full = State();
  games::OpenWindow(30, 3, 50, 8, 14, 4, " more ");
  EXPECT_EQ(games::WindowLevel, 10);
  EXPECT_TRUE(State() == full);
  games::CloseWindow();
  EXPECT_TRUE(State() == tenth);
}

// A scroll would lift "second row" to row 1 and the bottom line to row 24. Colour 14 on background
// 1 gives 1Eh; with the blink bit kept it would be 9Eh.
TEST_F(TextWindowsTest, FrameToTheLastCellNeitherScrollsNorBlinks) {
  kit::FastWrite("first row", 1, 1, 0x07);
  kit::FastWrite("second row", 2, 2, 0x07);
  games::DrawFrame(1, 1, 80, 25, 14 + kit::kBlink, 1, "");
  EXPECT_EQ(Pc().screen->CharAt(1, 1), 0xC9);
  EXPECT_EQ(Pc().screen->CharAt(1, 80), 0xBB);
  EXPECT_EQ(Pc().screen->CharAt(25, 1), 0xC8);
  EXPECT_EQ(Pc().screen->CharAt(25, 80), 0xBC);
  EXPECT_EQ(Pc().screen->AttrAt(25, 80), 0x1E);
  EXPECT_EQ(Pc().screen->CharAt(2, 80), 0xBA);
  EXPECT_EQ(testsupport::RowText(2, 2, 10), "second row");
  EXPECT_EQ(Pc().screen->CharAt(24, 40), ' ');
}

TEST_F(TextWindowsTest, TitleAndInsideOfAWindow) {
  games::OpenWindow(1, 1, 80, 25, 14, 4, "0123456789");
  // Ten characters in 80 columns take columns 35 to 44, leaving 34 frame cells on the left and 36
  // on the right.
  EXPECT_EQ(testsupport::RowText(1, 35, 10), "0123456789");
  EXPECT_EQ(Pc().screen->CharAt(1, 34), 0xCD);
  EXPECT_EQ(Pc().screen->CharAt(1, 45), 0xCD);
  EXPECT_EQ(testsupport::RowAttrs(1, 35, 1), "4E");
  kit::TextWindow w = kit::CurrentWindow();
  EXPECT_EQ(w.x1, 2);
  EXPECT_EQ(w.y1, 2);
  EXPECT_EQ(w.x2, 79);
  EXPECT_EQ(w.y2, 24);
  EXPECT_EQ(kit::WhereXAbs(), 2);
  EXPECT_EQ(kit::WhereYAbs(), 2);
  EXPECT_EQ(testsupport::RowAttrs(12, 40, 1), "4E");
}

TEST_F(TextWindowsTest, SingleLineAndFillerFrames) {
  games::FrameStyle = 2;
  games::FrameFooter = "end";
  games::DrawFrame(10, 5, 20, 8, 7, 0, "");
  EXPECT_EQ(testsupport::RowBytes(5, 10, 11), "\xDA" + std::string(9, '\xC4') + "\xBF");
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // \xC4 escape.
  EXPECT_EQ(testsupport::RowBytes(8, 10, 11),
            "\xC0\xC4\xC4\xC4"
            "end"
            "\xC4\xC4\xC4\xD9");
  // A footer serves one frame only: drawing empties it, so it has to be set again before the next.
  EXPECT_EQ(games::FrameFooter, "");
  games::FrameStyle = 0;
  games::DrawFrame(30, 5, 32, 7, 7, 0, "");
  EXPECT_EQ(testsupport::RowBytes(6, 30, 3), "\x16 \x16");
}

TEST_F(TextWindowsTest, ReadKeyExtFoldsExtendedKeys) {
  struct Case {
    std::vector<uint16_t> keys;
    uint8_t result;
  };
  // The high byte of a key is its scan code, the low byte its character. Character 0 gives the
  // scan code plus 80h: 3Bh becomes BBh.
  const Case cases[] = {
      {{0x3B00}, 0xBB},          // F1
      {{0x1E41}, 0x41},          // A
      {{0x009B}, 0x9B},          // a national letter as typed
      {{0x4800}, 0xC8},          // Up
      {{0x8500, 0x1E41}, 0xC1},  // F11 dropped: the next character is taken as the scan code
      {{0x8600, 0x3C00}, 0xBC},  // F12 dropped, then F2 (its 0 passed over)
  };
  for (const Case& c : cases) {
    kit::FlushKeys();
    for (uint16_t k : c.keys) kit::PushKey(k);
    EXPECT_EQ(games::ReadKeyExt(), c.result) << std::hex << c.keys[0];
  }
}

TEST_F(TextWindowsTest, CursorShapes) {
  games::CursorOff();
  // Bit 5 of the high byte (20h) hides the cursor.
  EXPECT_EQ(kit::CursorShape(), 0x2105);
  EXPECT_TRUE(Pc().screen->CursorHidden());
  games::CursorOn();
  EXPECT_EQ(kit::CursorShape(), 0x0106);
}

TEST_F(TextWindowsTest, NoRoomForTheSaveBuffersIsRunTimeError203) {
  // A new start with a small heap is needed because SetUp has already run InitWindows with enough
  // room.
  Restart({{"HEAP", "30000"}});
  EXPECT_EQ(RunUntilHalt([] { games::InitWindows(); }), 203);
}

}  // namespace
