// The kit's text screen and keys: video memory on the bus, window writes that wrap and
// scroll, clearing, line input, extended keys, push-back, waiting for keys, and the break
// check.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/kit/keys.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::RowAttrs;
using testsupport::RowText;

class KitCrtTest : public testsupport::PcTest {
 protected:
  Screen& Scr() { return *Pc().screen; }
  // Every cell 'x' in attribute 07h, so writes outside a window show.
  void FillScreen() {
    for (int row = 1; row <= 25; ++row) FastWrite(std::string(80, 'x'), row, 1, 0x07);
  }
  void Type(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) ASSERT_TRUE(Pc().keyboard->Push(k));
  }
};

TEST_F(KitCrtTest, VideoMemoryIsOnTheBusAndEveryByteCosts) {
  uint64_t changes = Scr().changes;
  int64_t t0 = Pc().clock.Now();
  FastWrite("Hi!", 1, 79, 0x1F);  // runs on into row 2
  EXPECT_EQ(Pc().clock.Now() - t0, 6 * kPortAccessNs);
  EXPECT_GT(Scr().changes, changes);
  EXPECT_EQ(MemRead8(0xB800, 2 * 78), 'H');
  EXPECT_EQ(MemRead8(0xB800, 2 * 78 + 1), 0x1F);
  EXPECT_EQ(MemRead8(0xB000, 160), '!');  // the monochrome window sees the same memory
  MemWrite8(0xB800, Screen::Offset(25, 80), 0xDB);
  EXPECT_EQ(Scr().CharAt(25, 80), 0xDB);

  ChangeAttribute(3, 1, 79, 0x4E);
  EXPECT_EQ(RowAttrs(1, 79, 2), "4E 4E");
  EXPECT_EQ(RowAttrs(2, 1, 2), "4E 07");
  EXPECT_EQ(ReadCharacters(3, 1, 79), "Hi!");
  FastWriteVert("abc", 24, 80, 0x0E);  // nothing below row 25
  EXPECT_EQ(Scr().CharAt(24, 80), 'a');
  EXPECT_EQ(Scr().CharAt(25, 80), 'b');
  FastWrite("end", 25, 79, 0x07);  // nothing past the last cell
  EXPECT_EQ(RowText(25, 79, 2), "en");
}

TEST_F(KitCrtTest, WriteWrapsAndScrollsInsideTheWindowInTheTextAttribute) {
  FillScreen();
  Window(10, 5, 19, 7);  // 10 columns, 3 rows
  TextAttr = 0x1E;
  ClrScr();
  Write("ABCDEFGHIJKLM");
  EXPECT_EQ(RowText(5, 10, 10), "ABCDEFGHIJ");
  EXPECT_EQ(RowText(6, 10, 10), "KLM       ");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  EXPECT_EQ(Scr().cursorColumn, 13);  // the hardware cursor follows
  EXPECT_EQ(Scr().cursorRow, 6);

  ClrScr();
  WriteLn("one");
  WriteLn("two");
  WriteLn("three");
  TextAttr = 0x2F;
  Write("four");
  EXPECT_EQ(RowText(5, 9, 12), "xtwo       x");
  EXPECT_EQ(RowText(6, 9, 12), "xthree     x");
  EXPECT_EQ(RowText(7, 9, 12), "xfour      x");
  EXPECT_EQ(RowAttrs(6, 9, 3), "07 1E 1E");
  // The line came blank in 1Eh when "three" ended and scrolled; "four" is in 2Fh.
  EXPECT_EQ(RowAttrs(7, 9, 6), "07 2F 2F 2F 2F 1E");
  EXPECT_EQ(RowText(4, 10, 10), "xxxxxxxxxx");
  EXPECT_EQ(RowText(8, 10, 10), "xxxxxxxxxx");

  // A character in the bottom-right cell scrolls the window at once.
  ClrScr();
  Write(std::string(30, '#'));
  EXPECT_EQ(RowText(6, 10, 10), std::string(10, '#'));
  EXPECT_EQ(RowText(7, 10, 10), std::string(10, ' '));
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 3);

  // CR, BS (not past column 1) and the bell.
  ClrScr();
  Write("ab\bc\rZ\b\b!");
  EXPECT_EQ(RowText(5, 10, 3), "!c ");
  Write("\a");
  ASSERT_EQ(Pc().speaker->Tones().size(), 1u);
  EXPECT_FALSE(Pc().speaker->IsOn());
}

TEST_F(KitCrtTest, ClrEolAndClrScrStayInsideTheWindow) {
  FillScreen();
  Window(5, 5, 14, 8);
  TextAttr = 0x70;
  GotoXY(4, 2);
  ClrEol();
  EXPECT_EQ(RowText(6, 4, 12), "xxxx       x");
  EXPECT_EQ(RowAttrs(6, 7, 3), "07 70 70");
  EXPECT_EQ(WhereX(), 4);
  EXPECT_EQ(WhereY(), 2);
  GotoXY(11, 1);  // outside the window: ignored
  EXPECT_EQ(WhereX(), 4);

  ClrScr();
  for (int row = 5; row <= 8; ++row) EXPECT_EQ(RowText(row, 4, 12), "x          x") << row;
  EXPECT_EQ(RowText(4, 5, 10), "xxxxxxxxxx");
  EXPECT_EQ(RowText(9, 5, 10), "xxxxxxxxxx");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 1);
  EXPECT_EQ(Scr().cursorColumn, 5);
  EXPECT_EQ(Scr().cursorRow, 5);

  HiddenCursor();
  EXPECT_TRUE(Scr().CursorHidden());
  NormalCursor();
  EXPECT_EQ(CursorShape(), 0x0607);
}

TEST_F(KitCrtTest, ReadLnEchoesAndTakesBackWithBackspace) {
  GotoXY(1, 3);
  Write("> ");
  Type({CharKeyWord('a'), CharKeyWord('b'), CharKeyWord('c'), kKeyBackspace, kKeyF1,
        CharKeyWord('d'), kKeyEnter});
  EXPECT_EQ(ReadLn(), "abd");
  EXPECT_EQ(RowText(3, 1, 8), "> abd   ");
  EXPECT_EQ(WhereX(), 1);
  EXPECT_EQ(WhereY(), 4);

  // Backspace on an empty line does nothing; the length limit drops further characters.
  Type({kKeyBackspace, CharKeyWord('1'), CharKeyWord('2'), CharKeyWord('3'), kKeyEnter});
  EXPECT_EQ(ReadLn(2), "12");
  EXPECT_EQ(RowText(4, 1, 4), "12  ");
}

TEST_F(KitCrtTest, ReadKeyGivesAnExtendedKeyAsZeroThenItsScanCode) {
  Type({kKeyF1, CharKeyWord('a')});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_TRUE(KeyPressed());  // the scan code still to come
  EXPECT_EQ(ReadKey(), 0x3B);
  EXPECT_EQ(ReadKey(), 'a');
  EXPECT_FALSE(KeyPressed());
  Type({kKeyCtrlL});
  EXPECT_EQ(ReadKeyWord(), 0x260C);
}

namespace breakcheck {
int exitProcRuns = 0;
ExitProcedure saved = nullptr;
void CountingExitProc() {
  ExitProc = saved;
  ++exitProcRuns;
}
}  // namespace breakcheck

TEST_F(KitCrtTest, TheBreakCheckEndsTheProgramOnCtrlBreakOrCtrlC) {
  // Off (as the programs start), both are keys like any other.
  Type({kKeyCtrlC, kKeyCtrlBreak});
  EXPECT_TRUE(KeyPressed());
  EXPECT_EQ(ReadKeyWord(), 0x2E03);
  EXPECT_EQ(ReadKey(), 0);
  EXPECT_EQ(ReadKey(), 0);  // Ctrl-Break: character 0 and scan code 0

  // On: the break is seen wherever it waits in the buffer, by a look or by a read; the
  // buffer is emptied, the exit chain runs, the exit code is 255.
  struct Case {
    std::vector<uint16_t> keys;
    bool look;  // KeyPressed, else ReadKey
  } cases[] = {
      {{kKeyCtrlC}, true},
      {{CharKeyWord('a'), kKeyCtrlBreak}, true},
      {{CharKeyWord('a'), kKeyCtrlC}, false},
      {{kKeyCtrlBreak}, false},
  };
  for (const Case& c : cases) {
    Restart();
    CheckBreak = true;
    breakcheck::exitProcRuns = 0;
    breakcheck::saved = ExitProc;
    ExitProc = breakcheck::CountingExitProc;
    for (uint16_t k : c.keys) ASSERT_TRUE(Pc().keyboard->Push(k));
    EXPECT_EQ(RunUntilHalt([&] {
                if (c.look)
                  KeyPressed();
                else
                  ReadKey();
              }),
              255)
        << c.keys.size() << (c.look ? " look" : " read");
    EXPECT_EQ(breakcheck::exitProcRuns, 1);
    EXPECT_TRUE(Pc().keyboard->Waiting().empty());
  }
  // A break that comes while a read waits for a key.
  Restart({{"KEYS", "+1s Ctrl-Break"}});
  CheckBreak = true;
  EXPECT_EQ(RunUntilHalt([] { ReadKeyWord(); }), 255);
}

TEST_F(KitCrtTest, PushBackFillsFifteenKeyWordsAndThenDrops) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(PushKey(static_cast<uint16_t>(0x1E61 + i))) << i;
  EXPECT_FALSE(PushKey(kKeyEsc));
  ASSERT_EQ(Pc().keyboard->Waiting().size(), 15u);
  EXPECT_EQ(Pc().keyboard->Waiting().back(), 0x1E61 + 14);
  EXPECT_EQ(ReadKeyWord(), 0x1E61);
  EXPECT_TRUE(PushKey(kKeyEsc));
  EXPECT_EQ(Pc().keyboard->Waiting().back(), kKeyEsc);
}

TEST(KitKeysTest, KeyWordsOfTheUsKeyboard) {
  EXPECT_EQ(CharKeyWord('q'), 0x1071);
  EXPECT_EQ(CharKeyWord('Q'), 0x1051);
  EXPECT_EQ(CharKeyWord('1'), 0x0231);
  EXPECT_EQ(CtrlKey('g'), 0x2207);
  EXPECT_EQ(AltKey('x'), 0x2D00);
  EXPECT_EQ(AltKey('0'), 0x8100);
  EXPECT_EQ(FKey(10), 0x4400);
  EXPECT_EQ(ShiftFKey(1), 0x5400);
  EXPECT_EQ(CtrlFKey(10), 0x6700);
  EXPECT_EQ(AltFKey(1), 0x6800);
  for (const char* name : {"Esc", "Enter", "F4", "Shift-F10", "Ctrl-F2", "Alt-F9", "PgDn", "Del",
                           "Ctrl-Left", "Ctrl-L", "Alt-X", "'q'"}) {
    std::string n = name;
    uint16_t k = n[0] == '\'' ? CharKeyWord(static_cast<uint8_t>(n[1])) : KeyWordByName(n);
    EXPECT_NE(k, 0) << name;
    EXPECT_EQ(KeyName(k), n);
  }
  EXPECT_EQ(KeyWordByName("ctrl-l"), kKeyCtrlL);
  EXPECT_EQ(KeyWordByName("nokey"), 0);
}

// A backend that counts the times the program starves for a key and types one at last.
class StarvingBackend : public Backend {
 public:
  StarvingBackend(Pc& thePc, int typeAfter) : Backend(thePc), typeAfter_(typeAfter) {}
  void KeyStarved() override {
    if (++starved == typeAfter_) pc_.keyboard->Push(kKeyEnter);
  }
  int starved = 0;

 private:
  int typeAfter_;
};

TEST_F(KitCrtTest, AWaitingReadStarvesBeforeEveryWaitStep) {
  auto backend = std::make_unique<StarvingBackend>(Pc(), 5);
  StarvingBackend& b = *backend;
  Pc().ReplaceBackend(std::move(backend));
  int64_t t0 = Pc().clock.Now();
  EXPECT_EQ(ReadKeyWord(), kKeyEnter);
  EXPECT_EQ(b.starved, 5);
  EXPECT_GE(Pc().clock.Now() - t0, 4 * kNsPerMs);  // 1 ms steps on the clock
  EXPECT_LT(Pc().clock.Now() - t0, 6 * kNsPerMs);
}

TEST_F(KitCrtTest, PollingStarvesOnlyPastTheIdleLimit) {
  auto backend = std::make_unique<StarvingBackend>(Pc(), 1000);
  StarvingBackend& b = *backend;
  Pc().ReplaceBackend(std::move(backend));
  while (Pc().clock.Now() < 9900 * kNsPerMs) {
    EXPECT_FALSE(KeyPressed());
    Delay(1);
  }
  EXPECT_EQ(b.starved, 0);
  while (Pc().clock.Now() < 10200 * kNsPerMs) {
    KeyPressed();
    Delay(1);
  }
  EXPECT_EQ(b.starved, 1);  // once for each stretch of the limit
}

TEST_F(KitCrtTest, PollingInAComputeStretchNeverStarvesButAReadStill) {
  auto backend = std::make_unique<StarvingBackend>(Pc(), 1000);
  StarvingBackend& b = *backend;
  Pc().ReplaceBackend(std::move(backend));
  {
    ComputeStretch scan(Pc());
    while (Pc().clock.Now() < 30000 * kNsPerMs) {
      EXPECT_FALSE(KeyPressed());
      Delay(1);
    }
    EXPECT_EQ(b.starved, 0);
    int64_t t0 = Pc().clock.Now();
    Delay(300);  // waits last their time on the PC clock
    EXPECT_EQ(Pc().clock.Now() - t0, 300 * kNsPerMs);
  }
  EXPECT_EQ(Pc().clock.HostDrift(), 0);  // a test's clock is not paced
  // After the stretch the idle time counts again, from its end.
  while (Pc().clock.Now() < 40100 * kNsPerMs) {
    KeyPressed();
    Delay(1);
  }
  EXPECT_EQ(b.starved, 0);
  while (Pc().clock.Now() < 40400 * kNsPerMs) {
    KeyPressed();
    Delay(1);
  }
  EXPECT_EQ(b.starved, 1);
}

TEST_F(KitCrtTest, WithTheHeadlessBackendAReadWithoutKeysFailsTheTest) {
  EXPECT_THROW(ReadKeyWord(), KeyScriptExhausted);
}

TEST_F(KitCrtTest, RunTimeErrorLineGoesToTheTextScreen) {
  GotoXY(1, 10);
  EXPECT_EQ(RunUntilHalt([] { RunError(201); }), 201);
  EXPECT_EQ(RowText(10, 1, 21), "Runtime error 201 at ");
  EXPECT_EQ(WhereY(), 11);
}

}  // namespace
