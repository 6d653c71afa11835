/*
 * Runs the text effects on a simulated 80 by 25 screen and checks the video memory they leave and
 * the time they take on the PC's clock. Most tests fill the screen with random bytes, keep a copy,
 * run one effect and compare cell by cell, so that a cell the effect crossed but did not restore
 * is found. The typewriter tests instead follow the row and direction that TypeLine carries from
 * one call to the next in globals.
 */
#include "games/screen_effects.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "games/text_windows.h"
#include "platform/kit/crt.h"
#include "platform/pascal/random.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace kit = platform::kit;

class ScreenEffectsTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    games::InitWindows();
    // A fixed seed makes the random screens, and effects that draw from the same generator, repeat
    // from run to run.
    platform::RandSeed = 4711;
  }
  void RandomScreen() {
    // Fills character and attribute bytes alike: 80 * 25 cells * 2 bytes = 4000.
    for (auto& b : Pc().screen->video) b = static_cast<uint8_t>(platform::Random(256));
  }
  // Every cell but count cells of the row from the column is as it was.
  void ExpectUnchangedOutside(const std::array<uint8_t, 4000>& before, int homeRow, int first,
                              int count) {
    for (int row = 1; row <= 25; ++row)
      for (int column = 1; column <= 80; ++column) {
        if (row == homeRow && column >= first && column < first + count) continue;
        const int at = platform::Screen::Offset(row, column);
        // A failed ASSERT leaves only this helper, so it reports the first changed cell and the
        // calling test goes on.
        ASSERT_EQ(Pc().screen->video[at], before[at]) << row << "," << column;
        ASSERT_EQ(Pc().screen->video[at + 1], before[at + 1]) << row << "," << column;
      }
  }
  int64_t Ms(const std::function<void()>& effect) {
    int64_t start = Pc().clock.Now();
    effect();
    // The clock counts nanoseconds; the division drops any part of a millisecond.
    return (Pc().clock.Now() - start) / 1000000;
  }
};

TEST_F(ScreenEffectsTest, TypeLineCentresInEitherDirection) {
  struct Case {
    std::string text;
    bool leftToRight;
    int first;  // column of the first letter
  };
  // Around column 40 an odd length sits the same either way: abc fills 39 to 41. An even length
  // leans towards its starting side: abcd fills 38 to 41 from the left, but 39 to 42 from the
  // right.
  const Case cases[] = {{"abc", true, 39},
                        {"abc", false, 39},
                        {"abcd", true, 38},
                        {"abcd", false, 39},
                        {"x", false, 40}};
  for (const Case& c : cases) {
    kit::ClrScr();
    games::SetTypewriter(40, 5, 20);
    // Set after SetTypewriter, so that the case's own direction holds.
    games::TypewriterLeftToRight = c.leftToRight;
    int64_t ms = Ms([&] { games::TypeLine(c.text); });
    // The blanks fill the row to 80 columns: for abc at 39 that is 38 + 3 + 39.
    EXPECT_EQ(testsupport::RowText(5), std::string(c.first - 1, ' ') + c.text +
                                           std::string(81 - c.first - c.text.size(), ' '))
        << c.text << c.leftToRight;
    EXPECT_EQ(ms, 20 * static_cast<int64_t>(c.text.size()));
    EXPECT_EQ(games::TypewriterRow, 6);
    // Each line that is not empty turns the direction round for the next one.
    EXPECT_EQ(games::TypewriterLeftToRight, !c.leftToRight);
  }
}

TEST_F(ScreenEffectsTest, AnEmptyLineOnlyAdvancesTheRow) {
  games::SetTypewriter(40, 3, 5);
  games::TypeLine("ab");
  EXPECT_FALSE(games::TypewriterLeftToRight);
  const std::string screen = testsupport::ScreenDump();
  EXPECT_EQ(Ms([] { games::TypeLine(""); }), 0);
  EXPECT_EQ(testsupport::ScreenDump(), screen);
  // Row 3 took ab and row 4 the empty line, which uses up a row but no time and does not turn the
  // direction.
  EXPECT_EQ(games::TypewriterRow, 5);
  EXPECT_FALSE(games::TypewriterLeftToRight);
  games::TypeLine("abcd");  // right to left
  // Starting at column 39 proves the direction was kept; from the left the line would start at 38.
  EXPECT_EQ(testsupport::RowText(5, 39, 4), "abcd");
}

TEST_F(ScreenEffectsTest, DropTextLeavesEveryOtherCellAlone) {
  RandomScreen();
  const std::array<uint8_t, 4000> before = Pc().screen->video;
  games::DropText(20, 12, 14, 1, "Velkommen");
  ExpectUnchangedOutside(before, 12, 20, 9);
  EXPECT_EQ(testsupport::RowText(12, 20, 9), "Velkommen");
  // Colour 14 on background 1 makes attribute 1E.
  EXPECT_EQ(testsupport::RowAttrs(12, 20, 2), "1E 1E");
  EXPECT_EQ(kit::TextAttr, 0x1E);
  EXPECT_TRUE(Pc().screen->CursorHidden());
}

TEST_F(ScreenEffectsTest, GatherTextLeavesEveryOtherCellAlone) {
  RandomScreen();
  const std::array<uint8_t, 4000> before = Pc().screen->video;
  games::GatherText(30, 8, 15, 4, "spil");
  // The text lands one column to the right of the column passed in, 31 for 30, whereas DropText
  // starts exactly at its column.
  ExpectUnchangedOutside(before, 8, 31, 4);
  EXPECT_EQ(testsupport::RowText(8, 31, 4), "spil");
  EXPECT_EQ(testsupport::RowAttrs(8, 31, 4), "4F 4F 4F 4F");
}

TEST_F(ScreenEffectsTest, EmptyTextsAndRowOne) {
  RandomScreen();
  const std::array<uint8_t, 4000> before = Pc().screen->video;
  EXPECT_EQ(Ms([] { games::DropText(10, 5, 7, 0, ""); }), 0);
  // Unlike DropText, GatherText still takes 10 ms for an empty text, though it leaves the screen
  // as it was.
  EXPECT_EQ(Ms([] { games::GatherText(10, 5, 7, 0, ""); }), 10);
  EXPECT_TRUE(Pc().screen->video == before);
  // Row 1: one pass, one letter shown, nothing falls.
  games::DropText(10, 1, 7, 0, "abc");
  // The test does not fix which of the three letters appears, only that exactly one does and that
  // it stands in its own place.
  int shown = 0;
  for (int k = 0; k < 3; ++k) {
    const int at = platform::Screen::Offset(1, 10 + k);
    // Either byte may reveal the change, as a random cell can already hold the same character or
    // attribute.
    if (Pc().screen->video[at] != before[at] || Pc().screen->video[at + 1] != before[at + 1]) {
      ++shown;
      EXPECT_EQ(Pc().screen->video[at], static_cast<uint8_t>("abc"[k]));
    }
  }
  EXPECT_EQ(shown, 1);
}

TEST_F(ScreenEffectsTest, ClearsBlankEveryCellAndPause150ms) {
  RandomScreen();
  kit::TextAttr = 0x1F;
  // 150 ms pause after 4000 bytes of video memory at 1 us each.
  EXPECT_EQ(Ms([] { games::ClearScreenDirect(); }), 154);
  // 25 blank rows joined by 24 line ends.
  EXPECT_EQ(testsupport::ScreenDump(), std::string(24, '\n'));
  // Odd offsets hold the attributes, which must take the current TextAttr.
  for (int i = 1; i < 4000; i += 2) ASSERT_EQ(Pc().screen->video[i], 0x1F);
  RandomScreen();
  kit::TextAttr = 0x07;
  // 20000 more bytes for the sparkle.
  EXPECT_EQ(Ms([] { games::SparkleClear(); }), 174);
  EXPECT_EQ(testsupport::ScreenDump(), std::string(24, '\n'));
  for (int i = 1; i < 4000; i += 2) ASSERT_EQ(Pc().screen->video[i], 0x07);
}

TEST_F(ScreenEffectsTest, MonochromeModeUsesSegmentB000) {
  kit::SetMonochrome(true);
  // Tracing starts after the mode switch, so that the first traced line belongs to the clear
  // itself.
  Pc().bus.StartTrace();
  games::ClearScreenDirect();
  auto lines = TraceLines();
  // Stops the test here, because front() on an empty list is undefined.
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.front().find("B000:"), std::string::npos) << lines.front();
}

}  // namespace
