/*
 * Checks how a graphics game starts up: StartGraphicsGame lists a help file in a box, waits for
 * Enter and switches to graphics, or ends the program with code 1 when graphics cannot start.
 * Tests install EarlierExit in ExitProc before the run, and earlierExitRan then tells whether the
 * exit chain reached it. IntToStr is checked on its own.
 */
#include "games/game_shell.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/backend/backend.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace kit = platform::kit;
namespace graph = platform::graph;

// EarlierExit takes no arguments, so it notes its run in this variable, which must be cleared
// before each run.
bool earlierExitRan = false;
// Plays the part of an exit procedure that was installed before the game's own.
void EarlierExit() {
  earlierExitRan = true;
}

class GameShellTest : public testsupport::PcTest {
 protected:
  int Start(const std::string& keys) {
    Restart({{"KEYS", keys}});
    earlierExitRan = false;
    platform::ExitProc = EarlierExit;
    return RunUntilHalt([] {
      games::StartGraphicsGame("sowari.hlp", false);
      // Reached only if StartGraphicsGame returns, so exit code 0 means the start succeeded.
      platform::Halt(0);
    });
  }
};

TEST_F(GameShellTest, HelpFilesAreListedInTheirBox) {
  struct Case {
    std::string line;
    std::string shown;  // row 1 from column 2 up to column 79
    // 100 characters take row 1 and 20 columns of row 2, so the next line starts on row 3.
    int nextRow;
  };
  // The Enter at the box's last row scrolls the screen by one row: the listing's first line
  // ends on row 1. A line of 80 characters wraps, and its line end leaves a blank row.
  const Case cases[] = {{"abc", "bc" + std::string(76, ' '), 2},
                        {std::string(80, 'x'), std::string(78, 'x'), 3},
                        {std::string(100, 'y'), std::string(78, 'y'), 3}};
  for (const Case& c : cases) {
    WriteFile("SOWARI.HLP", c.line + "\r\nnext\r\n");
    EXPECT_EQ(Start("Enter"), 0);
    // The box's left border covers column 1, so abc shows as bc and, below, next shows as ext.
    EXPECT_EQ(testsupport::RowText(1, 2, 78), c.shown) << c.line.size();
    EXPECT_EQ(testsupport::RowText(c.nextRow, 2, 3), "ext") << c.line.size();
    EXPECT_EQ(testsupport::RowBytes(1, 1, 1), "\xB3");
    EXPECT_EQ(testsupport::RowBytes(23, 80, 1), "\xD9");
    // The 350-line graphics mode is on, while the text screen can still be read.
    EXPECT_EQ(graph::GetMaxY(), 349);
  }
  // An empty help file is no error: the box appears with nothing in it and one Enter is enough.
  WriteFile("SOWARI.HLP", "");
  EXPECT_EQ(Start("Enter"), 0);
  EXPECT_EQ(testsupport::RowText(1, 2, 78), std::string(78, ' '));
  EXPECT_EQ(testsupport::RowAttrs(12, 40, 1), "17");
}

TEST_F(GameShellTest, AMissingHelpFileTakesTwoEnters) {
  // One Enter answers the message about the missing file, the other the usual wait before
  // graphics.
  EXPECT_EQ(Start("Enter Enter"), 0);
  EXPECT_TRUE(testsupport::ScreenContains("ngen help fil"));
  EXPECT_EQ(testsupport::RowAttrs(23, 1, 1), "1E");  // the box in yellow
  EXPECT_TRUE(earlierExitRan);
  // With a single Enter the start stays at the second wait until the script runs dry.
  Restart({{"KEYS", "Enter"}});
  EXPECT_THROW(RunUntilHalt([] { games::StartGraphicsGame("brunvik.hlp", true); }),
               platform::KeyScriptExhausted);
}

TEST_F(GameShellTest, GraphicsFailuresEndWithExitCode1) {
  struct Case {
    void (*fail)();
    std::string line;
  };
  // Each case makes one step of the graphics start fail and expects that step's name before the
  // error text.
  const Case cases[] = {
      {[] { graph::FailDriverRegistration(graph::kGraphInvalidDriver); },
       "EGA/VGA: " + graph::GraphErrorMsg(graph::kGraphInvalidDriver)},
      {[] { graph::FailFontRegistration(graph::LinkedFont::Gothic, graph::kGraphInvalidFont); },
       "Gothic: " + graph::GraphErrorMsg(graph::kGraphInvalidFont)},
      {[] { graph::FailFontRegistration(graph::LinkedFont::SansSerif, graph::kGraphInvalidFont); },
       "SansSerif: " + graph::GraphErrorMsg(graph::kGraphInvalidFont)},
      {[] { graph::FailFontRegistration(graph::LinkedFont::Small, graph::kGraphInvalidFont); },
       "Small: " + graph::GraphErrorMsg(graph::kGraphInvalidFont)},
      {[] { graph::FailFontRegistration(graph::LinkedFont::Triplex, graph::kGraphInvalidFont); },
       "Triplex: " + graph::GraphErrorMsg(graph::kGraphInvalidFont)},
      {[] { graph::FailGraphStart(graph::kGraphNotDetected); },
       "Graphics init error: " + graph::GraphErrorMsg(graph::kGraphNotDetected)},
  };
  for (const Case& c : cases) {
    // The help file exists, so one Enter leads straight to the graphics start.
    WriteFile("SOWARI.HLP", "help\r\n");
    Restart({{"KEYS", "Enter"}});
    earlierExitRan = false;
    platform::ExitProc = EarlierExit;
    c.fail();
    // Nothing calls Halt after StartGraphicsGame here, so the code 1 comes from the routine
    // itself.
    EXPECT_EQ(RunUntilHalt([] { games::StartGraphicsGame("sowari.hlp", false); }), 1) << c.line;
    EXPECT_TRUE(testsupport::ScreenContains(c.line)) << c.line << "\n" << testsupport::ScreenDump();
    // A failed start must still run the exit procedures installed earlier.
    EXPECT_TRUE(earlierExitRan) << c.line;
  }
}

TEST_F(GameShellTest, IntToStr) {
  EXPECT_EQ(games::IntToStr(0), "0");
  // Written as a subtraction because 2147483648 does not fit in an int. The lowest int is an edge
  // case of its own, since its positive counterpart cannot be represented.
  EXPECT_EQ(games::IntToStr(-2147483647 - 1), "-2147483648");
  EXPECT_EQ(games::IntToStr(1989), "1989");
}

}  // namespace
