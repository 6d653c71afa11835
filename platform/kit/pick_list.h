// Pick lists: a framed window that scrolls over a list of items, with a bar on the item the
// operator points at. The list does not hold its texts: it asks the caller's item routine for
// the text of each item number it draws, so a list can run over 2000 moulds or the lines of a
// table without copying them. An item routine that sets PickAlternate has its item drawn in
// the list's alternate colours; the kit clears the flag after drawing the item.
//
// Keys: Up and Down move the bar one item, PgUp and PgDn one window, Home and End to the first
// and the last item (the bar stops at the ends); Enter gives the item under the bar (kPickSelect),
// Esc none (kPickExit); a key the caller added gives its command with the item under the bar;
// F1 calls the pick list's help routine with unit code 1, the item routine and the list's
// help topic. Other keys do nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::kit {

// The text of item n of a list.
using PickItemRoutine = std::string (*)(uint16_t item);

// Set by an item routine: draw this item in the alternate colours.
extern bool& PickAlternate;

// Colours of a list in the kit's order: window, frame, header, bar, alternate item, alternate
// item under the bar.
struct PickColors {
  uint8_t window = 0x1F, frame = 0x1F, header = 0x1E, bar = 0x70;
  uint8_t alternate = 0x1B, alternateBar = 0x3F;
};
inline constexpr int kPickColorCount = 6;
// The six colours from an array in the order above.
PickColors PickColorsOf(const uint8_t (&six)[kPickColorCount]);

// What ended a run of the list.
inline constexpr uint8_t kPickFailed = 0;  // the window could not be made (heap)
inline constexpr uint8_t kPickSelect = 1;  // Enter
inline constexpr uint8_t kPickExit = 2;    // Esc

inline constexpr int kPickCommandsMax = 16;

struct PickCommand {
  uint16_t keyWord = 0;
  uint8_t command = 0;
};

struct PickList {
  PickItemRoutine items = nullptr;
  uint16_t first = 0;                    // number of the first item
  uint16_t count = 0;                    // items first .. first + count - 1
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // the corners of the frame
  std::string header;
  PickColors colors;
  uint16_t helpTopic = 1;
  PickCommand commands[kPickCommandsMax];
  int commandCount = 0;
  // The item under the bar and the item on the window's first row, kept from one run to the
  // next so that a list entered again shows what it showed.
  uint16_t choice = 0, top = 0;
};

// A list over items first .. first + count - 1 in the frame (x1,y1)-(x2,y2), the bar on the
// first item.
PickList NewPickList(PickItemRoutine items, uint16_t first, uint16_t count, int x1, int y1, int x2,
                     int y2, std::string_view header, const PickColors& colors);
// Adds a key that ends the list with a command; false when the table is full, the key is
// already taken (Enter, Esc, F1, the moving keys or an added key) or the key word is 0.
bool AddPickCommand(PickList& list, uint16_t keyWord, uint8_t command);

// Shows the list in a window that saves the screen beneath, runs the keys until Enter, Esc or
// an added key, removes the window and returns the command; list.choice is the item under
// the bar. An empty list shows its window and ignores Enter.
uint8_t RunPickList(PickList& list);

// The identity of an item routine, as the help routine gets it.
inline const void* PickRoutineId(PickItemRoutine items) {
  return reinterpret_cast<const void*>(items);
}

}  // namespace platform::kit
