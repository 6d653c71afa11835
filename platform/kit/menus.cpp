/*
 * Builds trees of menu levels, draws them and runs the keys until a choice is made. Each level
 * remembers its bar and which item's submenu is open, and following those open items from the top
 * gives the path of levels on the screen; the last of them takes the keys. A level saves the
 * screen beneath before its first drawing, and the saves are put back from the innermost level
 * outwards. Building goes through one current level, which new items join and which new submenus
 * hang from.
 */
#include "platform/kit/menus.h"

#include <algorithm>

#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/module_state.h"

namespace platform::kit {

namespace {

struct MenuState {
  bool selectChooses = false;
};
Global<MenuState> menus;

constexpr int kColumns = 80, kRows = 25;
// MenuChoice handles these before it looks at the added keys, except Enter, which an added command
// would take over. AddMenuCommand refuses them all.
constexpr uint16_t kTakenKeys[] = {kKeyUp, kKeyDown, kKeyHome, kKeyEnd, kKeyEnter, kKeyEsc, kKeyF1};

// Right and Bottom are inclusive and cut at the screen edge: a level at column 70 that is 20 wide
// ends at 80, not 89.
int Right(const SubMenu& s) {
  return std::min(kColumns, s.column + s.Width() - 1);
}
int Bottom(const SubMenu& s) {
  return std::min(kRows, s.row + s.Height() - 1);
}

// The help row is left alone unless at least one item has a help text.
bool HasHelpRow(const SubMenu& s) {
  if (s.helpRow < 1 || s.helpRow > kRows) return false;
  return std::any_of(s.items.begin(), s.items.end(),
                     [](const MenuItem& i) { return !i.helpText.empty(); });
}

char Upper(char c) {
  return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

// The select character of an item (0 when it has none).
char SelectChar(const MenuItem& item) {
  int p = item.selectPosition;
  return p >= 1 && p <= int(item.text.size()) ? Upper(item.text[std::size_t(p - 1)]) : 0;
}

// The open levels from the top down; the last is where the keys go.
std::vector<SubMenu*> OpenLevels(Menu& m) {
  std::vector<SubMenu*> open;
  for (SubMenu* s = m.top.get(); s;
       s = s->openItem >= 0 ? s->items[std::size_t(s->openItem)].submenu.get() : nullptr)
    open.push_back(s);
  return open;
}

// Needs a top level, since back() on an empty list is undefined; MenuChoice checks for one first.
SubMenu* Active(Menu& m) {
  return OpenLevels(m).back();
}

void DrawItem(const SubMenu& s, int i, bool active) {
  const MenuItem& item = s.items[std::size_t(i)];
  // The inner width leaves out both frame columns: from column 10 to 21 it is 10, columns 11 to
  // 20.
  int row = s.row + 1 + i, width = Right(s) - s.column - 1;
  // An item that would fall on or below the bottom frame line is not drawn, which happens when the
  // level is cut at the screen edge.
  if (row >= Bottom(s) || width < 1) return;
  bool bar = active && i == s.current;
  uint8_t attr = bar ? s.colors.bar : i == s.openItem ? s.colors.open : s.colors.body;
  std::string text = " " + item.text;
  text.resize(std::size_t(width), ' ');
  FastWrite(text, row, s.column + 1, attr);
  // The text starts with a blank, so position 1 lies two columns right of the frame's left edge.
  // The character is highlighted just in the plain item colour, so the bar and the open item keep
  // one colour throughout.
  if (attr == s.colors.body && SelectChar(item) && item.selectPosition < width)
    ChangeAttribute(1, row, s.column + 1 + item.selectPosition, s.colors.select);
}

void DrawHelp(const SubMenu& s) {
  if (!HasHelpRow(s) || s.items.empty()) return;
  std::string text = s.items[std::size_t(s.current)].helpText;
  // Padding to the full row wipes what is left of a longer help text shown before.
  text.resize(kColumns, ' ');
  FastWrite(text, s.helpRow, 1, s.colors.help);
}

void Draw(SubMenu& s, bool active) {
  // A menu that stays up after a choice is drawn again by the next MenuChoice. Saving a second
  // time would store the menu itself as the screen beneath.
  if (!s.beneath) {
    s.beneath = SaveWindow(s.column, s.row, Right(s), Bottom(s));
    if (HasHelpRow(s)) s.helpBeneath = SaveWindow(1, s.helpRow, kColumns, s.helpRow);
  }
  DrawFrame(s.column, s.row, Right(s), Bottom(s), s.frame, s.colors.frame, s.header,
            s.colors.header);
  for (int i = 0; i < int(s.items.size()); ++i) DrawItem(s, i, active);
  if (active) DrawHelp(s);
}

void Erase(SubMenu& s) {
  RestoreWindow(s.helpBeneath);
  RestoreWindow(s.beneath);
}

void ResetLevels(SubMenu* s) {
  if (!s) return;
  s->current = 0;
  s->openItem = -1;
  for (MenuItem& i : s->items) ResetLevels(i.submenu.get());
}

void DisposeSaves(SubMenu* s) {
  if (!s) return;
  DisposeScreenSave(s->helpBeneath);
  DisposeScreenSave(s->beneath);
  for (MenuItem& i : s->items) DisposeSaves(i.submenu.get());
}

void Move(SubMenu& s, int to) {
  int last = int(s.items.size()) - 1;
  // The bar stops at the ends and does not wrap. The inner max keeps the range valid for a level
  // without items, where last is -1.
  to = std::clamp(to, 0, std::max(0, last));
  if (to == s.current) return;
  int from = s.current;
  // Set before drawing, as DrawItem decides by it which row gets the bar; this way the old row
  // loses it and the new one gains it.
  s.current = to;
  DrawItem(s, from, true);
  DrawItem(s, to, true);
  DrawHelp(s);
}

}  // namespace

bool& MenuSelectChooses = menus->selectChooses;

MenuColors MenuColorsOf(const uint8_t (&c)[kMenuColorCount]) {
  // The values are assigned by position, so the order of the fields in MenuColors must stay as it
  // is.
  return MenuColors{c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7]};
}

FrameChars MenuFrameOf(const uint8_t (&c)[6]) {
  return FrameChars{c[0], c[1], c[2], c[3], c[4], c[5]};
}

// Two columns of padding around the longest text, then two for the frame: with a 4-character
// header and a longest item of 10, 12 + 2 = 14.
int SubMenu::Width() const {
  std::size_t w = header.size() + 2;
  for (const MenuItem& i : items) w = std::max(w, i.text.size() + 2);
  return int(w) + 2;
}

MenuPtr NewMenu() {
  return new Menu;
}

void AddSubMenu(Menu& m, int column, int row, int helpRow, std::string_view header,
                const FrameChars& frame, const MenuColors& colors) {
  auto s = std::make_unique<SubMenu>();
  s->column = std::clamp(column, 1, kColumns);
  s->row = std::clamp(row, 1, kRows);
  s->helpRow = helpRow;
  s->header = std::string(header);
  s->frame = frame;
  s->colors = colors;
  // Taken before the moves below empty s. The pointer stays good when an item list grows, because
  // the level lives on the heap and just its owner moves.
  SubMenu* made = s.get();
  if (!m.top) {
    m.top = std::move(s);
  } else if (m.building && !m.building->items.empty()) {
    s->parent = m.building;
    m.building->items.back().submenu = std::move(s);
  } else {
    return;  // a submenu needs an item to hang on
  }
  m.building = made;
}

void AddMenuItem(Menu& m, std::string_view text, int selectPosition, uint16_t key,
                 std::string_view helpText, uint16_t topic) {
  if (!m.building) return;
  MenuItem item;
  item.text = std::string(text);
  item.selectPosition = selectPosition;
  item.key = key;
  item.helpText = std::string(helpText);
  item.topic = topic;
  m.building->items.push_back(std::move(item));
}

void PopSubLevel(Menu& m) {
  // At the top level this does nothing, so surplus calls do no harm.
  if (m.building && m.building->parent) m.building = m.building->parent;
}

void ResetMenu(Menu& m) {
  EraseMenu(m, true);
}

bool AddMenuCommand(Menu& m, uint16_t keyWord, uint8_t command) {
  if (keyWord == 0 || int(m.commands.size()) >= kMenuCommandsMax) return false;
  if (std::find(std::begin(kTakenKeys), std::end(kTakenKeys), keyWord) != std::end(kTakenKeys))
    return false;
  for (const Menu::Command& c : m.commands)
    if (c.keyWord == keyWord) return false;
  m.commands.push_back({keyWord, command});
  return true;
}

uint16_t MenuChoice(Menu& m, uint8_t& command) {
  command = kMenuExit;
  if (!m.top || m.top->items.empty()) return 0;
  // Draws from the top down, so that inner levels lie over outer ones; the innermost alone shows
  // the bar and its help text.
  for (SubMenu* s : OpenLevels(m)) Draw(*s, s->openItem < 0);
  uint16_t cursor = CursorShape();
  HiddenCursor();
  uint16_t result = 0;
  for (;;) {
    // Looked up again for each key, because the last one may have opened or closed a level. It has
    // at least one item: the top was checked above, and an empty submenu is not opened.
    SubMenu& s = *Active(m);
    MenuItem& item = s.items[std::size_t(s.current)];
    uint16_t key = ReadKeyWord();
    if (key == kKeyUp) {
      Move(s, s.current - 1);
    } else if (key == kKeyDown) {
      Move(s, s.current + 1);
    } else if (key == kKeyHome) {
      Move(s, 0);
    } else if (key == kKeyEnd) {
      Move(s, int(s.items.size()) - 1);
    } else if (key == kKeyEsc) {
      if (!s.parent) {
        command = kMenuExit;
        break;
      }
      // The submenu keeps its bar position for the next opening. The parent's openItem must be
      // cleared before its item is drawn, and its help text is written again because the submenu
      // may have used the same row.
      Erase(s);
      SubMenu& up = *s.parent;
      up.openItem = -1;
      DrawItem(up, up.current, true);
      DrawHelp(up);
    } else if (key == kKeyF1) {
      CallHelp(MenuHelpRoutine, kMenuUnitCode, &m, item.topic);
    } else {
      bool choose = key == kKeyEnter;
      // Added keys come before the character search, so an added letter wins over a select
      // character. The result is still the key of the item under the bar.
      auto added = std::find_if(m.commands.begin(), m.commands.end(),
                                [&](const Menu::Command& c) { return c.keyWord == key; });
      if (added != m.commands.end()) {
        command = added->command;
        result = item.key;
        break;
      }
      char c = Upper(char(key & 0xFF));
      if (!choose) {
        // Keys without a character have 0 in the low byte and are ignored here, so they cannot
        // match items whose SelectChar is 0.
        if (uint8_t(c) < 0x20) continue;
        int n = int(s.items.size()), matches = 0, next = -1;
        // The search starts after the bar, wraps and ends on the bar's own item: with 5 items and
        // the bar on index 3 it visits 4, 0, 1, 2, 3. It runs to the end even after a match,
        // because the count decides whether the character may choose at once.
        for (int step = 1; step <= n; ++step) {
          int i = (s.current + step) % n;
          if (SelectChar(s.items[std::size_t(i)]) != c) continue;
          ++matches;
          if (next < 0) next = i;
        }
        if (next < 0) continue;
        Move(s, next);
        choose = MenuSelectChooses && matches == 1;
        if (!choose) continue;
      }
      MenuItem& chosen = s.items[std::size_t(s.current)];
      if (chosen.submenu && !chosen.submenu->items.empty()) {
        // Set before drawing, so the item appears in the open colour, and the next turn of the
        // loop finds the submenu as the active level.
        s.openItem = s.current;
        DrawItem(s, s.current, false);
        Draw(*chosen.submenu, true);
        continue;
      }
      command = kMenuSelect;
      result = chosen.key;
      break;
    }
  }
  SetCursorShape(cursor);
  return result;
}

void EraseMenu(Menu& m, bool resetSelections) {
  std::vector<SubMenu*> open = OpenLevels(m);
  // Innermost first: a submenu's save may hold part of its parent's frame, which the parent's own
  // save must then cover.
  for (auto s = open.rbegin(); s != open.rend(); ++s) Erase(**s);
  DisposeSaves(m.top.get());
  // Without the reset, bars and open levels are kept, and the next MenuChoice draws the same path
  // again.
  if (resetSelections) ResetLevels(m.top.get());
}

void DisposeMenu(MenuPtr& m) {
  if (!m) return;
  // Must come before the delete, as the saved screens are reached through the levels.
  EraseMenu(*m, false);
  delete m;
  m = nullptr;
}

}  // namespace platform::kit
