// The headless backend: scripted keys on the PC clock, the screen dump, and the end of
// a run whose script has run out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/key_script.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using testsupport::PcTest;

using HeadlessTest = PcTest;

TEST_F(HeadlessTest, SpacedKeysComeAtTheirMachineTime) {
  Restart({{"KEYS", "a +500ms b +2s c"}});
  Keyboard& kb = *Pc().keyboard;
  int64_t t0 = Pc().clock.Now();
  std::vector<int64_t> at;
  std::vector<uint16_t> keys;
  for (int i = 0; i < 3; ++i) {
    keys.push_back(kb.ReadKeyWord());
    at.push_back(Pc().clock.Now() - t0);
  }
  EXPECT_EQ(keys, (std::vector<uint16_t>{0x1E61, 0x3062, 0x2E63}));
  EXPECT_LT(at[0], kNsPerMs);
  EXPECT_GE(at[1], 500 * kNsPerMs);
  EXPECT_LT(at[1], 502 * kNsPerMs);
  EXPECT_GE(at[2], 2500 * kNsPerMs);
  EXPECT_LT(at[2], 2503 * kNsPerMs);
  EXPECT_THROW(kb.ReadKeyWord(), KeyScriptExhausted);
}

TEST_F(HeadlessTest, KeysBeyondTheBufferWaitForRoom) {
  Restart({{"KEYS", "\"abcdefghijklmnopqrst\" +1s u"}});
  Keyboard& kb = *Pc().keyboard;
  EXPECT_TRUE(kb.KeyWaiting());
  EXPECT_EQ(kb.Waiting().size(), kKeyBufferSize);
  std::string typed;
  int64_t tRead = 0;
  for (int i = 0; i < 20; ++i) {
    typed += static_cast<char>(kb.ReadKeyWord() & 0xFF);
    tRead = Pc().clock.Now();
  }
  EXPECT_EQ(typed, "abcdefghijklmnopqrst");
  // 't' went in when 'e' was taken out; 'u' comes a second after that.
  EXPECT_EQ(kb.ReadKeyWord(), 0x1675);
  EXPECT_GE(Pc().clock.Now() - tRead, 999 * kNsPerMs);
  EXPECT_LT(Pc().clock.Now() - tRead, 1002 * kNsPerMs);
}

TEST_F(HeadlessTest, PushedKeysWorkAndAnEmptyScriptNeverHangs) {
  Keyboard& kb = *Pc().keyboard;
  ASSERT_TRUE(kb.Push(0x1071));
  EXPECT_EQ(kb.ReadKeyWord(), 0x1071);
  EXPECT_THROW(kb.ReadKeyWord(), KeyScriptExhausted);
  // A program that only polls is stopped as well, after the keyboard's idle limit.
  EXPECT_THROW(
      {
        for (int i = 0; i < 100000000; ++i) kb.KeyWaiting();
      },
      KeyScriptExhausted);
}

TEST_F(HeadlessTest, DumpHoldsTheScreenTextAndAttributes) {
  Restart({{"SCREEN_DUMP", "dump.txt"}, {"SCREEN_ATTR_DUMP", "dump.atr"}});
  Screen& s = *Pc().screen;
  const uint8_t row1[] = {'S', 'e', 0xA4, 'a', 'l', ' ', 0xCD, 0x01};
  for (int c = 1; c <= 8; ++c) {
    s.video[Screen::Offset(1, c)] = row1[c - 1];
    s.video[Screen::Offset(1, c) + 1] = 0x1E;
  }
  s.video[Screen::Offset(3, 80)] = 'X';
  s.video[Screen::Offset(3, 80) + 1] = 0xCF;
  s.video[Screen::Offset(4, 2)] = 0;  // a zero byte shows as a blank
  s.video[Screen::Offset(4, 3)] = 'y';
  Pc().backend->Shutdown(0);

  std::string text =
      "Se\xC3\xB1"
      "al \xE2\x95\x90\xE2\x98\xBA\n";  // "Señal ═☺"
  text += "\n" + std::string(79, ' ') + "X\n";
  text += "  y\n";
  text += std::string(21, '\n');
  EXPECT_EQ(ReadFile("dump.txt"), text);

  std::string attrs;
  std::string plain(160, '0');
  for (int i = 1; i < 160; i += 2) plain[i] = '7';
  attrs += std::string("1E1E1E1E1E1E1E1E") + plain.substr(16) + "\n";
  attrs += plain + "\n";
  attrs += plain.substr(0, 158) + "CF\n";
  for (int r = 4; r <= 25; ++r) attrs += plain + "\n";
  EXPECT_EQ(ReadFile("dump.atr"), attrs);

  // The games' screen shows the Nordic page: 9Bh is ø there, ¢ in code page 437.
  s.video[Screen::Offset(1, 1)] = 0x9B;
  EXPECT_EQ(ScreenText(s).substr(0, 2), "¢");
  s.codePage = 865;
  EXPECT_EQ(ScreenText(s).substr(0, 2), "ø");
}

// A program's run ends where its script ends.
class HeadlessProgramTest : public PcTest {
 protected:
  PcOptions Options() override {
    PcOptions o = PcTest::Options();
    o.programRun = true;
    o.settings.erase("SCREEN_DUMP");
    o.settings["KEYS"] = "x";
    o.settings["KEYS_END_CODE"] = "7";
    return o;
  }
};

TEST_F(HeadlessProgramTest, EndsWithTheEndCodeAndWritesScreenTxt) {
  Keyboard& kb = *Pc().keyboard;
  int code = RunUntilHalt([&] {
    EXPECT_EQ(kb.ReadKeyWord(), 0x2D78);
    Pc().screen->video[0] = 'Z';
    kb.ReadKeyWord();
  });
  EXPECT_EQ(code, 7);
  Pc().backend->Shutdown(code);
  EXPECT_EQ(ReadFile("screen.txt"), "Z\n" + std::string(24, '\n'));
}

}  // namespace
