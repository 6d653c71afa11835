#include "games/game_menu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "games/chain_game.h"
#include "games/code_game.h"
#include "games/grid_game.h"
#include "games/sowing_game.h"
#include "games/text_windows.h"
#include "platform/backend/backend.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace kit = platform::kit;

class GameMenuTest : public testsupport::PcTest {
 protected:
  int Run(const std::string& keys) {
    Restart({{"KEYS", keys}});
    return RunUntilHalt([] { games::GameMenuMain(); });
  }
};

TEST_F(GameMenuTest, F9BringsBackTheScreenFromBefore) {
  Restart({{"KEYS", "x F9"}});
  for (int row = 1; row <= 25; ++row)
    kit::FastWrite("before the menu " + std::to_string(row), row, 3, 0x1E);
  kit::Window(5, 5, 50, 20);
  kit::GotoXY(4, 6);
  kit::TextAttr = 0x4F;
  const auto before = Pc().screen->video;
  EXPECT_EQ(RunUntilHalt([] { games::GameMenuMain(); }), 0);
  EXPECT_TRUE(Pc().screen->video == before);
  EXPECT_EQ(kit::CursorShape(), 0x2105);
  EXPECT_EQ(kit::TextAttr, 0x4F);
  EXPECT_EQ(kit::CurrentWindow().x1, 5);
  EXPECT_EQ(kit::WhereX(), 4);
  EXPECT_EQ(kit::WhereY(), 6);
  EXPECT_EQ(games::WindowLevel, 0);
}

TEST_F(GameMenuTest, CtrlBreakAndCtrlCEndEveryGameProgramThroughItsExitChain) {
  struct Case {
    const char* program;
    void (*mainBlock)();
    const char* keys;  // the graphics games take the break on their board
  } cases[] = {
      {"gamemenu", games::GameMenuMain, "x Ctrl-C"},
      {"kodgt", games::CodeGameMain, "Ctrl-Break"},
      {"sowari", games::SowingMain, "Enter Ctrl-C"},
      {"brunvik", games::GridMain, "Enter Ctrl-Break"},
      {"ovflux", games::ChainMain, "Enter Ctrl-C"},
  };
  for (const Case& c : cases) {
    Restart({{"KEYS", c.keys}});
    for (const char* help : {"SOWARI.HLP", "BRUNVIK.HLP", "OVFLUX2.HLP"}) WriteFile(help, "x\r\n");
    EXPECT_EQ(RunUntilHalt(c.mainBlock), 255) << c.program;
    EXPECT_FALSE(Pc().graphics->Active()) << c.program;
    EXPECT_TRUE(Pc().keyboard->Waiting().empty()) << c.program;
    if (c.mainBlock == games::GameMenuMain) {
      // The exit procedure brings back what lay under the top window (the menu's own level
      // below it stays) and hides the cursor.
      EXPECT_EQ(games::WindowLevel, 1);
      EXPECT_EQ(kit::CursorShape(), 0x2105);
    }
  }
}

TEST_F(GameMenuTest, TheFKeysStartTheirGamesAndTheIntroComesAgain) {
  // Each game is a helper that notes its name and its arguments; "memory.exe" is not there.
  std::map<std::string, std::string> settings;
  for (const char* name : {"KODGT", "BRUNVIK", "SOWARI", "OVFLUX"}) {
    const std::string script = (workDir() / (std::string(name) + ".sh")).string();
    WriteFile(std::string(name) + ".sh",
              std::string("#!/bin/sh\necho ") + name + " $# >> started.txt\n");
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    settings[std::string("PROGRAM_") + name + "_EXE"] = script;
  }
  settings["KEYS"] = "x F1 x F2 x F3 x F4 x F5 x F9";
  Restart(settings);
  // Each key before the intro skips it and is consumed; the menu then takes the F-key.
  EXPECT_EQ(RunUntilHalt([] { games::GameMenuMain(); }), 0);
  EXPECT_EQ(ReadFile("started.txt"), "KODGT 0\nBRUNVIK 0\nSOWARI 0\nOVFLUX 0\n");
}

TEST_F(GameMenuTest, OrdinaryKeysStartNothing) {
  EXPECT_EQ(Run("x a 1 Enter Esc Space F9"), 0);
  // F6 and an arrow key bring the intro back: its key is the x that follows.
  EXPECT_EQ(Run("x F6 x Up x F9"), 0);
}

TEST_F(GameMenuTest, AKeyDuringTheIntroIsConsumed) {
  Restart({{"KEYS", "+1500ms F2"}});
  EXPECT_THROW(RunUntilHalt([] { games::GameMenuMain(); }), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("v\u00e6lg spil ... ?"));
}

TEST_F(GameMenuTest, TheMenuScreen) {
  Restart({{"KEYS", "x"}});
  EXPECT_THROW(RunUntilHalt([] { games::GameMenuMain(); }), platform::KeyScriptExhausted);
  const std::string dump = testsupport::ScreenDump(false) + "\n" + testsupport::AttrDump() + "\n";
  const std::string path = std::string(SOURCE_ROOT) + "/tests/games/data/menu_screen.txt";
  if (std::getenv("UPDATE_IMAGES") != nullptr) std::ofstream(path, std::ios::binary) << dump;
  std::ifstream in(path, std::ios::binary);
  std::stringstream stored;
  stored << in.rdbuf();
  EXPECT_EQ(dump, stored.str());
  EXPECT_EQ(kit::CursorShape(), 0x0106);
}

TEST_F(GameMenuTest, TheIntroScreen) {
  Restart({{"KEYS", "+60s x"}});
  EXPECT_THROW(RunUntilHalt([] { games::GameMenuMain(); }), platform::KeyScriptExhausted);
  // Ended whole before the key: the sparkle clear took it, the menu is up.
  EXPECT_TRUE(testsupport::ScreenContains("G A M E S"));
}

}  // namespace
