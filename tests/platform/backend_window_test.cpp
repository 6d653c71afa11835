// The graphics window on SDL's dummy video driver: shown while graphics mode is on, its
// keys as BIOS key words, Print Screen, closing it as SIGTERM, hidden while a started
// program runs; as the display, the text screen in the glyphs of its code page.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "platform/backend/text_glyphs.h"
#include "platform/backend/window.h"
#include "platform/dos/dos.h"
#include "platform/graph/bitmap_font.h"
#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/video_memory.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
namespace kit = platform::kit;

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
  Press(SDL_SCANCODE_PAUSE, KMOD_LCTRL);    // Ctrl-Break
  Pc().backend->PollKeys();
  auto waiting = Pc().keyboard->Waiting();
  ASSERT_EQ(waiting.size(), 4u);
  EXPECT_EQ(waiting[0], 0x4300);
  EXPECT_EQ(waiting[1], 0x5133);
  EXPECT_EQ(waiting[2], 0x0433);
  EXPECT_EQ(waiting[3], 0x0000);
}

TEST_F(WindowTest, AStartedProgramHidesTheWindowUntilItEnds) {
  const std::string helper = (workDir() / "helper.sh").string();
  WriteFile("helper.sh", "#!/bin/sh\nexit 3\n");
  std::filesystem::permissions(helper, std::filesystem::perms::owner_all);
  Restart({{"PROGRAM_HELPER_EXE", helper}});
  window = dynamic_cast<WindowBackend*>(Pc().backend.get());
  ASSERT_NE(window, nullptr);
  ASSERT_GE(testsupport::StartGraphics(), 0);
  Sync();
  ASSERT_TRUE(window->Shown());

  // Headless inside: no terminal to hand over, so the program runs headless; the window
  // hides all the same, and stays hidden whatever the clock does, until the program ends.
  EXPECT_FALSE(window->HandOverTerminal());
  EXPECT_FALSE(window->Shown());
  Sync();
  EXPECT_FALSE(window->Shown());
  Press(SDL_SCANCODE_A);  // typed into the hidden window: not the parent's
  window->TakeBackTerminal();
  EXPECT_TRUE(window->Shown());
  Pc().backend->PollKeys();
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());

  dos::Exec("HELPER.EXE", "");
  EXPECT_EQ(dos::DosError, 0);
  EXPECT_EQ(dos::DosExitCode(), 3);
  EXPECT_TRUE(window->Shown());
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

// The window as the display: the text screen in the glyphs of the screen's code page.
class TextScreenWindowTest : public WindowTest {
 protected:
  PcOptions Options() override {
    PcOptions o = WindowTest::Options();
    o.display = DisplayKind::Window;
    o.codePage = 865;
    return o;
  }
  // The 16 pixel rows of a cell of the text picture as glyph bits (foreground set).
  TextGlyph CellBits(int row, int column, uint32_t foreground) {
    TextGlyph bits{};
    const auto& picture = window->TextPicture();
    for (int y = 0; y < kGlyphHeight; ++y)
      for (int x = 0; x < kGlyphWidth; ++x)
        if (picture[static_cast<std::size_t>(((row - 1) * 16 + y) * 640 + (column - 1) * 8 + x)] ==
            foreground)
          bits[static_cast<std::size_t>(y)] |= static_cast<uint8_t>(0x80 >> x);
    return bits;
  }
};

// The rows of a code point's glyph as the host's glyph file has them (8 pixels wide).
TextGlyph UnifontRows(const std::string& codePoint) {
  std::ifstream in(UnifontFile());
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(codePoint + ":", 0) == 0 && line.size() == codePoint.size() + 33) {
      TextGlyph rows{};
      for (int y = 0; y < 16; ++y)
        rows[static_cast<std::size_t>(y)] = static_cast<uint8_t>(std::stoi(
            line.substr(codePoint.size() + 1 + 2 * static_cast<std::size_t>(y), 2), nullptr, 16));
      return rows;
    }
  ADD_FAILURE() << "no glyph " << codePoint;
  return {};
}

TEST_F(TextScreenWindowTest, TheTextScreenShowsInTheGlyphsOfItsCodePage) {
  ASSERT_TRUE(window->ShowsTextScreen());
  if (UnifontFile().empty()) GTEST_SKIP() << "the unifont package is not installed";
  kit::HiddenCursor();
  kit::FastWrite(
      "\x9B"
      "A\x9D",
      1, 1, 0x1E);                       // yellow on blue
  kit::FastWrite("\xAF", 25, 80, 0x4F);  // white on red, the last cell
  Sync();
  EXPECT_TRUE(window->Shown());
  EXPECT_EQ(CellBits(1, 1, 0xFFFFFF55), UnifontRows("00F8"));  // ø
  EXPECT_EQ(CellBits(1, 2, 0xFFFFFF55), UnifontRows("0041"));
  EXPECT_EQ(CellBits(1, 3, 0xFFFFFF55), UnifontRows("00D8"));    // Ø
  EXPECT_EQ(CellBits(25, 80, 0xFFFFFFFF), UnifontRows("00A4"));  // ¤
  EXPECT_EQ(window->TextPicture()[0], 0xFF0000AAu);  // the blue background of the first cell

  // Graphics mode takes the window over and gives it back to the text screen.
  ASSERT_GE(testsupport::StartGraphics(), 0);
  graph::CloseGraph();
  kit::FastWrite("B", 1, 2, 0x1E);
  Sync();
  EXPECT_TRUE(window->Shown());
  EXPECT_EQ(CellBits(1, 2, 0xFFFFFF55), UnifontRows("0042"));
  // A started program opens a window of its own: this one is the display to hand over.
  EXPECT_TRUE(window->HandOverTerminal());
  EXPECT_FALSE(window->Shown());
  window->TakeBackTerminal();
  EXPECT_TRUE(window->Shown());
}

TEST(TextGlyphs, GlyphsOfTheCodePageFromTheGlyphFile) {
  const std::string file =
      (std::filesystem::temp_directory_path() / ("glyphs-" + std::to_string(getpid()) + ".hex"))
          .string();
  std::ofstream(file) << "0041:0000000018242442427E424242420000\n"
                         "not a glyph line\n"
                         // 16 pixels wide: each pair of columns becomes one
                         "00F8:" +
                             std::string(28, '0') + "C0030FF0" + std::string(28, '0') +
                             "\n"
                             "00A2:00000000000000000000000000000001\n";
  const TextGlyphSet nordic = LoadTextGlyphs(865, file);
  const TextGlyphSet plain = LoadTextGlyphs(437, file);
  std::filesystem::remove(file);
  EXPECT_EQ(nordic[0x41][4], 0x18);
  EXPECT_EQ(nordic[0x9B][7], 0x81);  // C003h: the first and the last pair
  EXPECT_EQ(nordic[0x9B][8], 0x3C);  // 0FF0h
  EXPECT_EQ(plain[0x9B][15], 0x01);  // ¢ in code page 437
  // Without the file, the 8x8 font stands in, each row twice.
  const TextGlyphSet standIn = LoadTextGlyphs(437, "");
  for (int y = 0; y < 16; ++y) EXPECT_EQ(standIn['A'][y], graph::GlyphOf('A')[y / 2]) << y;
}

}  // namespace
