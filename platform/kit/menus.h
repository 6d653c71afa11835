// Menus: vertical framed lists of items at a screen column and row, each item a text with a
// highlighted select character, an item key the program acts on, a help text for the menu's
// help row and a help topic. An item may own a submenu, which opens beside it on Enter.
//
// A menu is built level by level: AddSubMenu makes the top level (the first call) or the
// submenu of the item added last, and further items go into it until PopSubLevel goes back up.
// MenuChoice draws the open levels (saving the screen beneath) and runs the keys until a
// choice: Up, Down, Home and End move the bar; Enter on an item opens its submenu, or ends
// with command kMenuSelect and the item's key; Esc closes the open submenu, or at the top
// level ends with kMenuExit; a key the program added ends with its command; a character
// moves the bar to the next item whose select character it is (either case), or, with
// MenuSelectChooses on, chooses that item at once unless another item of the level shares the
// character; F1 calls the menu help routine with unit code 2, the menu and the item's topic.
// The menu stays on the screen after a choice, with its open levels and bars, until
// EraseMenu.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kit/windows.h"

namespace platform::kit {

// Colours of a menu in the kit's order: frame, header, item text, bar, select character,
// help row, the item whose submenu is open, and one the kit does not use.
struct MenuColors {
  uint8_t frame = 0x1F, header = 0x1E, body = 0x1F, bar = 0x70;
  uint8_t select = 0x1E, help = 0x0F, open = 0x17, unused = 0x07;
};
inline constexpr int kMenuColorCount = 8;
MenuColors MenuColorsOf(const uint8_t (&eight)[kMenuColorCount]);
// Six frame characters in the kit's order (top-left, bottom-left, top-right, bottom-right,
// horizontal, vertical).
FrameChars MenuFrameOf(const uint8_t (&six)[6]);

// Commands a choice ends with; added keys end with their own.
inline constexpr uint8_t kMenuExit = 8;
inline constexpr uint8_t kMenuSelect = 9;
inline constexpr int kMenuCommandsMax = 16;

// On: a select character chooses its item at once (unless two items of the level share it).
extern bool& MenuSelectChooses;

struct SubMenu;

struct MenuItem {
  std::string text;
  int selectPosition = 0;  // 1-based position of the select character in the text (0: none)
  uint16_t key = 0;
  std::string helpText;
  uint16_t topic = 0;
  std::unique_ptr<SubMenu> submenu;
};

struct SubMenu {
  int column = 1, row = 1;  // the frame's upper-left corner
  int helpRow = 0;          // screen row of the help text (0: none)
  std::string header;
  FrameChars frame;
  MenuColors colors;
  std::vector<MenuItem> items;
  SubMenu* parent = nullptr;
  int current = 0;    // index of the item under the bar
  int openItem = -1;  // index of the item whose submenu is open
  // While drawn: the screen beneath the frame and the help row.
  ScreenSave* beneath = nullptr;
  ScreenSave* helpBeneath = nullptr;
  int Width() const;  // columns, frame included
  int Height() const { return int(items.size()) + 2; }
};

struct Menu {
  std::unique_ptr<SubMenu> top;
  SubMenu* building = nullptr;  // the level that AddMenuItem adds to
  struct Command {
    uint16_t keyWord;
    uint8_t command;
  };
  std::vector<Command> commands;
};
using MenuPtr = Menu*;

MenuPtr NewMenu();
// The top level (first call), else the submenu of the last item of the level being built; the
// new level is the one being built.
void AddSubMenu(Menu& menu, int column, int row, int helpRow, std::string_view header,
                const FrameChars& frame, const MenuColors& colors);
void AddMenuItem(Menu& menu, std::string_view text, int selectPosition, uint16_t key,
                 std::string_view helpText, uint16_t topic);
// Back to the level above for further items.
void PopSubLevel(Menu& menu);
// Bars to the first item of every level, submenus closed (erases what is drawn).
void ResetMenu(Menu& menu);
// A key that ends a choice with its command; false when the table is full or the key is
// taken (Enter, Esc, F1, the moving keys, an added key, or 0).
bool AddMenuCommand(Menu& menu, uint16_t keyWord, uint8_t command);
// One choice: returns the key of the item under the bar (0 when the menu has no items, and on
// kMenuExit) and sets the command that ended it.
uint16_t MenuChoice(Menu& menu, uint8_t& command);
// Takes the menu off the screen (the screen beneath comes back); with resetSelections the
// bars go back to the first items and the submenus close.
void EraseMenu(Menu& menu, bool resetSelections);
void DisposeMenu(MenuPtr& menu);

}  // namespace platform::kit
