/*
 * Shows an intro and a menu in turn and runs the chosen game as a child program. GameMenuMain
 * installs MenuExitProc, opens one window that stays open, and in each round opens and closes a
 * second one for the intro and again for the menu. The choice is a scan code looked up in kMenu;
 * F9 is not in that table, so it starts nothing and ends the loop. Halt then leads to
 * MenuExitProc, which closes the window still open.
 */
#include "games/game_menu.h"

#include "games/game_shell.h"
#include "games/screen_effects.h"
#include "games/text_windows.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/random.h"
#include "platform/pascal/runtime.h"

namespace games {
namespace {

namespace kit = platform::kit;

struct GameMenuState {
  platform::ExitProcedure savedExitProc = nullptr;
  uint8_t key = 0;
};
platform::Global<GameMenuState> menu;

const char* const kTitle = " ZQN Game ";
constexpr uint8_t kF9 = 0x43;

// The menu table; rows and columns in the inner area of the menu window.
struct MenuLine {
  uint8_t scanCode;
  int row;
  const char* text;  // 23 characters: the players text starts in column 33
  const char* players;
  const char* program;
};
constexpr MenuLine kMenu[] = {
    {0x3B, 6, "F1      Memory         ", "( Deltager .. 1-6 )", "memory.exe"},
    {0x3C, 9, "F2      Kodegaette     ", "( Deltager .. 1   )", "kodgt.exe"},
    {0x3D, 12, "F3      Brunvik stavn  ", "( Deltager .. 2   Kun EGA )", "brunvik.exe"},
    {0x3E, 15, "F4      Sowari         ", "( Deltager .. 2   Kun EGA )", "sowari.exe"},
    {0x3F, 18, "F5      Overflux       ", "( Deltager .. 2   Kun EGA )", "ovflux.exe"},
};

// Texts in code page 865 (91h ae, 92h AE).
const char* const kIntroLines[] = {
    "", "Spillene i dette program er T\x92NKE-spil og henvender sig til",
    "dem der synes det er sjovt at bruge den indvendige", "side af hovedet.", ""};

void OpenMenuWindow() {
  OpenWindow(1, 1, 80, 25, 15, 1, kTitle);
}

void At(int x, int y, const char* text) {
  kit::GotoXY(x, y);
  kit::Write(text);
}

void ShowMenu() {
  kit::TextBackground(1);
  kit::TextColor(10);
  At(30, 2, "G A M E S                      ZQN game software");
  At(30, 3, "= = = = =");
  kit::TextColor(11);
  // The boxes reach one row above and below their line, so the rows in kMenu must lie at least 3
  // apart: row 6 takes 5 to 7, row 9 takes 8 to 10.
  for (const MenuLine& line : kMenu) {
    At(10, line.row, line.text);
    SetPlayersColour();
    kit::Write(line.players);
    SetMenuTextColour();
    DrawTextBox(8, line.row - 1, 13, line.row + 1);
  }
  kit::TextColor(12);
  At(10, 22, "F9      Retur");
  DrawTextBox(8, 21, 13, 23);
  kit::TextColor(15);
  // A hex escape takes in every hex digit that follows it. It ends here because l is not one; a
  // letter from a to f would need a split string.
  At(48, 22, "v\x91lg spil ... ? ");
  CursorOn();
}

}  // namespace

void SetPlayersColour() {
  kit::TextColor(2);
}
void SetMenuTextColour() {
  kit::TextColor(11);
}

void ShowIntro() {
  kit::ClrScr();
  if (kit::KeyPressed()) return;
  SetTypewriter(40, 7, 10);
  for (const char* line : kIntroLines) {
    TypeLine(line);
    if (kit::KeyPressed()) return;
  }
  kit::Window(1, 1, 80, 25);
  GatherText(13, 15, 14, 1, "Brug \"CTRL BREAK\" for at forlade spillene i utide.");
  if (kit::KeyPressed()) return;
  TypeLine("");
  if (kit::KeyPressed()) return;
  TypeLine("Version 1.01  August 1989");
  if (kit::KeyPressed()) return;
  kit::Window(1, 1, 80, 25);
  DropText(30, 23, 14, 5, " !!! GOD FORN0JELSE !!! ");
  if (kit::KeyPressed()) return;
  // Position (75, 23) in this window is screen (76, 24), and the three letters end one column
  // before the window's edge.
  kit::Window(2, 2, 79, 24);
  kit::GotoXY(75, 23);
  kit::TextBackground(1);
  kit::Write("ZQN");
}

void MenuExitProc() {
  // Puts the earlier procedure back first, so that the exit chain goes on with it once this one
  // returns.
  platform::ExitProc = menu->savedExitProc;
  kit::TextColor(8);
  kit::TextBackground(0);
  ClearScreenDirect();
  CloseWindow();
  CursorOff();
}

void GameMenuMain() {
  kit::CheckBreak = true;  // Ctrl-Break or Ctrl-C ends the program with exit code 255
  InitWindows();
  ScreenEffectsInit();
  menu->savedExitProc = platform::ExitProc;
  platform::ExitProc = MenuExitProc;
  platform::Randomize();
  OpenMenuWindow();  // level 1 keeps the screen from before the menu
  do {
    OpenMenuWindow();
    CursorOff();
    ShowIntro();
    ReadKeyExt();
    SparkleClear();
    CloseWindow();
    OpenMenuWindow();
    ShowMenu();
    // Ordinary keys are passed over; an extended key's scan code is the choice.
    while (kit::ReadKey() != 0) {
    }
    // An extended key arrives as 0 and then its scan code, so this second read gives, for example,
    // 0x3B for F1. A code that is not in the table, such as 0x40 for F6, starts nothing and the
    // intro comes again.
    menu->key = static_cast<uint8_t>(kit::ReadKey());
    CloseWindow();
    for (const MenuLine& line : kMenu)
      if (line.scanCode == menu->key) platform::dos::Exec(line.program, "");
  } while (menu->key != kF9);
  platform::Halt(0);
}

}  // namespace games
