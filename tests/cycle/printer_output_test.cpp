// Printer output against the printer stream: the indent, the not-ready and retry paths, the
// abort by Esc behind the keys already waiting, the sheet filling, hidden screen cells and
// the saved screens of a cycle.
#include "cycle/printer_output.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/cycle_variables.h"
#include "platform/backend/backend.h"
#include "platform/kit/keys.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "services/config_records.h"
#include "services/log_files.h"
#include "tests/services/record_files_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using platform::kit::kKeyEnter;
using platform::kit::kKeyEsc;

const std::string kIndent(8, ' ');

class PrinterOutputTest : public testsupport::RecordFileTest {
 protected:
  platform::Printer& Lpt() { return *Pc().printer; }
  std::string Line(const std::string& text) { return kIndent + text + "\r\n"; }
  // A saved screen whose first cell holds the character and the rest blanks.
  void SaveScreen(int shot, char first) {
    platform::Screen& screen = *Pc().screen;
    for (int i = 0; i < 4000; i += 2) {
      screen.video[i] = ' ';
      screen.video[i + 1] = 0x07;
    }
    screen.video[0] = static_cast<uint8_t>(first);
    services::SaveScreenToFile("D:" + std::to_string(shot) + ".SCR");
  }
};

TEST_F(PrinterOutputTest, ALineIsIndentedAndCounted) {
  PrintLineCount = 4;
  EXPECT_TRUE(PrintLine("Shot 1"));
  EXPECT_EQ(Lpt().Printed(), Line("Shot 1"));
  EXPECT_EQ(PrintLineCount, 5);
  EXPECT_EQ(Pc().bios->PrinterTimeout(0), 40);
  EXPECT_TRUE(PrintTimestamp());
  EXPECT_EQ(Lpt().Printed().substr(Line("Shot 1").size()),
            Line("Printed at 02/03/2026      08:00:00"));
}

TEST_F(PrinterOutputTest, APrinterOffLineIsReportedBeforeAnythingIsSent) {
  Lpt().SetStatus(platform::kPrinterNotBusy);  // not selected
  EXPECT_THROW(PrintLine("x"), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Printer not ready  Press ESC"));
  EXPECT_EQ(Lpt().Printed(), "");
  EXPECT_EQ(PrintFailure, 1);
}

TEST_F(PrinterOutputTest, AFailedWriteIsTriedOnceMoreAfterABeepAndASecond) {
  Lpt().FailWrites(1);
  const int64_t start = Pc().clock.Now();
  EXPECT_TRUE(PrintLine("again"));
  EXPECT_EQ(Lpt().Printed(), Line("again"));
  EXPECT_EQ(PrintLineCount, 1);
  const auto tones = Pc().speaker->Tones();
  ASSERT_EQ(tones.size(), 1u);
  EXPECT_EQ(tones[0].frequency, 1500);
  EXPECT_GE(Pc().clock.Now() - start, int64_t(1100) * 1000 * 1000);

  // Failing twice: two beeps, the box, false.
  Lpt().FailWrites(2);
  PushKeys({kKeyEsc});
  EXPECT_FALSE(PrintLine("lost"));
  EXPECT_EQ(Pc().speaker->Tones().size(), 4u);  // and the box's own
  EXPECT_EQ(PrintLineCount, 1);
  EXPECT_EQ(PrintFailure, 1);
}

TEST_F(PrinterOutputTest, OnlyAnEscTypedFirstBehindTheWaitingKeysAbortsThePrint) {
  // An Esc that was waiting before the print (a system error put it back) stays for the
  // key dispatcher.
  PushKeys({kKeyEsc, kKeyEnter});
  NoteKeysBeforePrint();
  EXPECT_EQ(KeysBeforePrint, 2);
  EXPECT_TRUE(PrintLine("one"));
  EXPECT_EQ(PrintLineCount, 1);

  // The abort looks at the first key typed only: an Esc behind another key does not abort,
  // and every key stays where it was.
  PushKeys({kKeyEnter, kKeyEsc});
  EXPECT_TRUE(PrintLine("two"));
  EXPECT_EQ(PrintLineCount, 2);
  const std::deque<uint16_t> kept = {kKeyEsc, kKeyEnter, kKeyEnter, kKeyEsc};
  EXPECT_EQ(Pc().keyboard->Waiting(), kept);

  // Esc typed first: the line goes out, then the abort box. The typed Esc is taken; the box
  // takes the first Esc it finds, and the key behind stays for the key dispatcher.
  Pc().keyboard->Clear();
  PushKeys({kKeyEsc});
  NoteKeysBeforePrint();
  PushKeys({kKeyEsc, kKeyEnter});
  EXPECT_FALSE(PrintLine("three"));
  EXPECT_EQ(Lpt().Printed(), Line("one") + Line("two") + Line("three"));
  EXPECT_EQ(PrintLineCount, 2);
  EXPECT_EQ(PrintFailure, 1);
  const std::deque<uint16_t> left = {kKeyEnter};
  EXPECT_EQ(Pc().keyboard->Waiting(), left);

  // Once the noted keys are gone, an Esc typed later aborts again.
  Pc().keyboard->Clear();
  EXPECT_TRUE(PrintLine("four"));
  PushKeys({kKeyEsc, kKeyEsc});
  EXPECT_FALSE(PrintLine("five"));
  EXPECT_FALSE(KeysLeft());
}

TEST_F(PrinterOutputTest, FinishPageFillsTheHalfSheetThenEndsTheSheet) {
  PrintLineCount = 13;
  EXPECT_TRUE(FinishPage());
  std::string blanks;
  for (int i = 0; i < 24; ++i) blanks += Line("");
  EXPECT_EQ(Lpt().Printed(), blanks);
  EXPECT_EQ(PrintLineCount, 36);

  for (int i = 0; i < 23; ++i) PrintLine("row");
  Lpt().ClearPrinted();
  EXPECT_TRUE(FinishPage());
  EXPECT_EQ(Lpt().Printed(), Line("\x0C"));
  EXPECT_EQ(PrintLineCount, 1);

  Lpt().ClearPrinted();
  EXPECT_TRUE(FinishPage());
  EXPECT_EQ(Lpt().Printed(), "");
}

TEST_F(PrinterOutputTest, HiddenCellsPrintAsBlanks) {
  platform::Screen& screen = *Pc().screen;
  for (int column = 1; column <= 80; ++column) {
    screen.video[platform::Screen::Offset(3, column)] = 'A';
    screen.video[platform::Screen::Offset(3, column) + 1] = 0x1E;
  }
  screen.video[platform::Screen::Offset(3, 2) + 1] = 0x00;
  screen.video[platform::Screen::Offset(3, 3) + 1] = 0x77;
  screen.video[platform::Screen::Offset(3, 4) + 1] = 0xF7;  // blink bit: still hidden
  EXPECT_TRUE(PrintScreenArea(1, 3, 80, 3));
  EXPECT_EQ(Lpt().Printed(), Line("\x1B:") + Line("A   " + std::string(76, 'A')));
}

TEST_F(PrinterOutputTest, TheSavedScreensOfTheCycleShotsArePrinted) {
  services::ConfigRecord.MultiShotMoulds = 1;
  SaveScreen(1, '1');
  SaveScreen(2, '2');
  ASSERT_TRUE(FileExists("D/1.SCR"));
  CurrentShot = 1;
  EXPECT_TRUE(PrintSavedScreens());
  std::string screen1 = Line("\x1B:") + Line("1" + std::string(79, ' '));
  for (int row = 2; row <= 23; ++row) screen1 += Line(std::string(80, ' '));
  EXPECT_EQ(Lpt().Printed(), screen1);
  EXPECT_EQ(PrintLineCount, 24);

  // Shot 3 of the cycle without its screen file: two screens, then the box and false. (The
  // Esc for the box waits from before the print, so the print does not take it.)
  Lpt().ClearPrinted();
  CurrentShot = 3;
  PushKeys({kKeyEsc});
  NoteKeysBeforePrint();
  EXPECT_FALSE(PrintSavedScreens());
  EXPECT_EQ(Lpt().Printed().size(), 2 * screen1.size());
  EXPECT_FALSE(KeysLeft());

  EXPECT_THROW(PrintSavedScreens(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Screen file not readable  Press ESC"));

  services::ConfigRecord.MultiShotMoulds = 0;
  Lpt().ClearPrinted();
  EXPECT_FALSE(PrintSavedScreens());
  EXPECT_EQ(Lpt().Printed(), "");
}

}  // namespace
