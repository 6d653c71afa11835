// The graphics window on SDL's dummy video driver: shown while graphics mode is on, its
// keys as BIOS key words, Print Screen, and closing it as SIGTERM.
#include <SDL.h>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <stdexcept>

#include "platform/backend/window.h"
#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"
#include "platform/pc/key_buffer.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;

TEST(WindowKeyTable, KeysGiveTheKeyWordsOfTheUsKeyboard) {
  struct Case {
    SDL_Scancode code;
    unsigned mods;
    uint16_t word;
  } cases[] = {
      {SDL_SCANCODE_1, 0, 0x0231},  // main-row digits: scan codes 02h..0Ah
      {SDL_SCANCODE_9, 0, 0x0A39},
      {SDL_SCANCODE_0, 0, 0x0B30},
      {SDL_SCANCODE_1, KMOD_LSHIFT, 0x0221},
      {SDL_SCANCODE_KP_1, KMOD_NUM, 0x4F31},  // keypad digits keep the pad's scan codes
      {SDL_SCANCODE_KP_9, KMOD_NUM, 0x4939},
      {SDL_SCANCODE_KP_0, KMOD_NUM, 0x5230},
      {SDL_SCANCODE_KP_1, 0, 0x4F00},  // without Num Lock: End
      {SDL_SCANCODE_KP_8, 0, 0x4800},
      {SDL_SCANCODE_KP_5, 0, 0},
      {SDL_SCANCODE_KP_ENTER, 0, 0x1C0D},
      {SDL_SCANCODE_KP_MINUS, 0, 0x4A2D},
      {SDL_SCANCODE_P, 0, 0x1970},
      {SDL_SCANCODE_P, KMOD_RSHIFT, 0x1950},
      {SDL_SCANCODE_P, KMOD_CAPS, 0x1950},
      {SDL_SCANCODE_L, KMOD_LCTRL, 0x260C},
      {SDL_SCANCODE_X, KMOD_LALT, 0x2D00},
      {SDL_SCANCODE_1, KMOD_LALT, 0x7800},
      {SDL_SCANCODE_SLASH, KMOD_LSHIFT, 0x353F},
      {SDL_SCANCODE_SPACE, 0, 0x3920},
      {SDL_SCANCODE_ESCAPE, 0, 0x011B},
      {SDL_SCANCODE_RETURN, 0, 0x1C0D},
      {SDL_SCANCODE_RETURN, KMOD_LCTRL, 0x1C0A},
      {SDL_SCANCODE_BACKSPACE, 0, 0x0E08},
      {SDL_SCANCODE_TAB, KMOD_LSHIFT, 0x0F00},
      {SDL_SCANCODE_F1, 0, 0x3B00},
      {SDL_SCANCODE_F9, 0, 0x4300},
      {SDL_SCANCODE_F10, KMOD_LALT, 0x7100},
      {SDL_SCANCODE_F12, 0, 0x8600},
      {SDL_SCANCODE_UP, 0, 0x4800},
      {SDL_SCANCODE_LEFT, KMOD_LCTRL, 0x7300},
      {SDL_SCANCODE_DELETE, 0, 0x5300},
      {SDL_SCANCODE_PRINTSCREEN, 0, 0},
      {SDL_SCANCODE_LSHIFT, KMOD_LSHIFT, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(WindowKeyWord(c.code, c.mods), c.word)
        << SDL_GetScancodeName(c.code) << " mods " << std::hex << c.mods;
}

volatile std::sig_atomic_t terminated = 0;
void OnTerminate(int) {
  terminated = 1;
}

class WindowTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    extraSettings_["GRAPH_WINDOW"] = "1";
    PcTest::SetUp();
    window = dynamic_cast<WindowBackend*>(Pc().backend.get());
    ASSERT_NE(window, nullptr) << "no window on the dummy driver";
  }
  void Sync() { Pc().clock.Wait(kNsPerMs); }
  static void Press(SDL_Scancode code, uint16_t mods = 0) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.scancode = code;
    e.key.keysym.mod = mods;
    SDL_PushEvent(&e);
  }
  WindowBackend* window = nullptr;
};

TEST_F(WindowTest, TheWindowShowsGraphicsModeOnly) {
  Sync();
  EXPECT_FALSE(window->Shown());
  ASSERT_GE(testsupport::StartGraphics(), 0);
  graph::Line(0, 0, 639, 479);
  Sync();
  EXPECT_TRUE(window->Shown());
  graph::CloseGraph();
  Sync();
  EXPECT_FALSE(window->Shown());
}

TEST_F(WindowTest, KeysInTheWindowReachTheKeyBuffer) {
  Press(SDL_SCANCODE_F9);
  Press(SDL_SCANCODE_KP_3, KMOD_NUM);
  Press(SDL_SCANCODE_3);
  Press(SDL_SCANCODE_LSHIFT, KMOD_LSHIFT);  // gives no key
  Pc().backend->PollKeys();
  auto waiting = Pc().keyboard->Waiting();
  ASSERT_EQ(waiting.size(), 3u);
  EXPECT_EQ(waiting[0], 0x4300);
  EXPECT_EQ(waiting[1], 0x5133);
  EXPECT_EQ(waiting[2], 0x0433);
}

TEST_F(WindowTest, PrintScreenWritesThePicture) {
  ASSERT_GE(testsupport::StartGraphics(), 0);
  graph::PutPixel(5, 5, 12);
  Press(SDL_SCANCODE_PRINTSCREEN);
  Sync();
  auto image = ReadPng((workDir() / "graph.png").string());
  ASSERT_TRUE(image);
  EXPECT_EQ(image->At(5, 5), 12);
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(WindowTest, ClosingTheWindowIsSigterm) {
  auto previous = std::signal(SIGTERM, OnTerminate);
  terminated = 0;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
  Sync();
  std::signal(SIGTERM, previous);
  EXPECT_EQ(terminated, 1);
}

TEST_F(WindowTest, TheWindowSettingIsZeroOrOne) {
  EXPECT_THROW(Restart({{"GRAPH_WINDOW", "yes"}}), platform::SettingError);
  Restart({{"GRAPH_WINDOW", "0"}});
  EXPECT_EQ(dynamic_cast<WindowBackend*>(Pc().backend.get()), nullptr);
}

}  // namespace
