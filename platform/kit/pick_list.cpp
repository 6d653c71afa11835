/*
 * Shows a scrolling list in a framed window and turns key presses into a result. RunPickList
 * displays the window, then repeats one cycle: Draw paints the visible rows, a key is read, and
 * Settle brings the moved bar and first row back into range. The position lives in the caller's
 * PickList, while the alternate colour flag is module state through which an item routine answers
 * Draw.
 */
#include "platform/kit/pick_list.h"

#include <algorithm>

#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"

namespace platform::kit {

namespace {

struct PickState {
  bool alternate = false;
};
Global<PickState> pick;

constexpr uint16_t kMovingKeys[] = {kKeyUp,  kKeyDown,  kKeyPgUp, kKeyPgDn, kKeyHome,
                                    kKeyEnd, kKeyEnter, kKeyEsc,  kKeyF1};

int Rows(const PickList& l) {
  return l.y2 - l.y1 - 1;
}
int Columns(const PickList& l) {
  return l.x2 - l.x1 - 1;
}
int Last(const PickList& l) {
  return int(l.first) + int(l.count) - 1;
}

// Keeps the bar on an item and the window's first row where the bar can be seen.
void Settle(PickList& l, int choice, int top) {
  int rows = Rows(l), last = Last(l);
  // The inner max keeps the upper bound from falling below the lower one when the list is empty,
  // which std::clamp does not allow.
  choice = std::clamp(choice, int(l.first), std::max(int(l.first), last));
  top = std::min(top, choice);
  top = std::max(top, choice - rows + 1);
  // Pulls the window back so a long list leaves no blank rows at its end: with items 1 to 100 and
  // 10 rows, PgDn from bar 95, top 86 asks for top 96, cut here to 91.
  top = std::clamp(top, int(l.first), std::max(int(l.first), last - rows + 1));
  l.choice = static_cast<uint16_t>(choice);
  l.top = static_cast<uint16_t>(top);
}

void Draw(const PickList& l) {
  int width = Columns(l);
  for (int row = 0; row < Rows(l); ++row) {
    int item = int(l.top) + row;
    std::string text;
    uint8_t attr = l.colors.window;
    if (l.count > 0 && item <= Last(l)) {
      // Cleared before the call, so that an earlier setting cannot colour this item.
      pick->alternate = false;
      text = " " + l.items(static_cast<uint16_t>(item));
      bool bar = item == l.choice;
      if (pick->alternate)
        attr = bar ? l.colors.alternateBar : l.colors.alternate;
      else if (bar)
        attr = l.colors.bar;
      pick->alternate = false;
    }
    // Cuts long texts and pads short ones, so each row overwrites what it showed before.
    text.resize(std::size_t(width), ' ');
    FastWrite(text, l.y1 + 1 + row, l.x1 + 1, attr);
  }
}

}  // namespace

// Bound to the field itself; a module reset assigns in place, so the reference stays valid.
bool& PickAlternate = pick->alternate;

PickColors PickColorsOf(const uint8_t (&six)[kPickColorCount]) {
  return PickColors{six[0], six[1], six[2], six[3], six[4], six[5]};
}

PickList NewPickList(PickItemRoutine items, uint16_t first, uint16_t count, int x1, int y1, int x2,
                     int y2, std::string_view header, const PickColors& colors) {
  PickList l;
  l.items = items;
  l.first = first;
  l.count = count;
  l.x1 = x1, l.y1 = y1, l.x2 = x2, l.y2 = y2;
  l.header = std::string(header);
  l.colors = colors;
  l.choice = l.top = first;
  return l;
}

bool AddPickCommand(PickList& list, uint16_t keyWord, uint8_t command) {
  if (keyWord == 0 || list.commandCount >= kPickCommandsMax) return false;
  // The run loop handles these keys before it looks at added commands, so an entry for one would
  // never be reached.
  if (std::find(std::begin(kMovingKeys), std::end(kMovingKeys), keyWord) != std::end(kMovingKeys))
    return false;
  for (int i = 0; i < list.commandCount; ++i)
    if (list.commands[i].keyWord == keyWord) return false;
  list.commands[list.commandCount++] = PickCommand{keyWord, command};
  return true;
}

uint8_t RunPickList(PickList& l) {
  WindowPtr w = MakeWindow(l.x1, l.y1, l.x2, l.y2, true, true, true, l.colors.window,
                           l.colors.frame, l.colors.header, l.header);
  if (!w || !l.items) {
    DisposeWindow(w);
    return kPickFailed;
  }
  DisplayWindow(w);
  // Erasing the window brings back the cursor's position; its shape has to be kept here.
  uint16_t cursor = CursorShape();
  HiddenCursor();
  uint8_t result = kPickExit;
  Settle(l, l.choice, l.top);
  for (bool done = false; !done;) {
    Draw(l);
    uint16_t key = ReadKeyWord();
    // Signed copies let a step go below zero without wrapping before Settle limits it.
    int rows = Rows(l), choice = l.choice, top = l.top;
    switch (key) {
      case kKeyUp:
        Settle(l, choice - 1, top);
        break;
      case kKeyDown:
        Settle(l, choice + 1, top);
        break;
      case kKeyPgUp:
        Settle(l, choice - rows, top - rows);
        break;
      case kKeyPgDn:
        Settle(l, choice + rows, top + rows);
        break;
      case kKeyHome:
        Settle(l, l.first, l.first);
        break;
      case kKeyEnd:
        Settle(l, Last(l), Last(l));
        break;
      case kKeyEnter:
        if (l.count == 0) break;
        result = kPickSelect;
        done = true;
        break;
      case kKeyEsc:
        result = kPickExit;
        done = true;
        break;
      case kKeyF1:
        CallHelp(PickHelpRoutine, kPickUnitCode, PickRoutineId(l.items), l.helpTopic);
        break;
      default:
        for (int i = 0; i < l.commandCount; ++i)
          if (l.commands[i].keyWord == key) {
            result = l.commands[i].command;
            done = true;
            break;
          }
    }
  }
  DisposeWindow(w);
  SetCursorShape(cursor);
  return result;
}

}  // namespace platform::kit
