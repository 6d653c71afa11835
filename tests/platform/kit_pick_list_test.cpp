// Pick lists: the keys as a table of start, keys and what the list gives back; what the window
// shows (items, bar, alternate colours, scrolling); help on F1; the added keys and their
// refusals; the screen beneath coming back.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::RowAttrs;
using testsupport::RowText;

// Item n is "Item n"; items whose number ends in 5 ask for the alternate colours.
std::string NumberedItem(uint16_t n) {
  if (n % 10 == 5) PickAlternate = true;
  return "Item " + std::to_string(n);
}

// What the screen showed when F1 was pressed, and the help call.
struct HelpSeen {
  int calls = 0;
  uint8_t unitCode = 0;
  const void* id = nullptr;
  uint16_t topic = 0;
  std::vector<std::string> rows, attrs;  // at the last call
  std::vector<std::string> firstAttrs;   // at the first call
};
HelpSeen seen;

void RecordHelp(uint8_t unitCode, const void* id, uint16_t topic) {
  ++seen.calls;
  seen.unitCode = unitCode;
  seen.id = id;
  seen.topic = topic;
  seen.rows.clear();
  seen.attrs.clear();
  for (int row = 1; row <= 25; ++row) {
    seen.rows.push_back(RowText(row, 10, 31));  // the list's columns
    seen.attrs.push_back(RowAttrs(row, 10, 31));
  }
  if (seen.calls == 1) seen.firstAttrs = seen.attrs;
}

// The attributes of the 29 cells inside the list's frame, all one value.
std::string RowAttrsOf(uint8_t attr) {
  char hex[4];
  std::snprintf(hex, sizeof hex, "%02X", attr);
  std::string s;
  for (int i = 0; i < 29; ++i) s += (i ? " " : "") + std::string(hex);
  return s;
}

class KitPickListTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    seen = HelpSeen{};
  }
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(PushKey(k));
  }
  // 30 items from 100, ten rows inside the frame (rows 5..14).
  PickList List() {
    return NewPickList(NumberedItem, 100, 30, 10, 4, 40, 15, " Pick ", PickColors{});
  }
};

TEST_F(KitPickListTest, KeysMoveTheBarAndEndTheList) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    uint16_t start;
    uint8_t command;
    uint16_t choice;
    uint16_t top;
  };
  const uint16_t kKeyX = CharKeyWord('x');
  const std::vector<Case> cases = {
      {"Enter at once", {kKeyEnter}, 100, kPickSelect, 100, 100},
      {"Down three", {kKeyDown, kKeyDown, kKeyDown, kKeyEnter}, 100, kPickSelect, 103, 100},
      {"Up at the first stays", {kKeyUp, kKeyEnter}, 100, kPickSelect, 100, 100},
      {"Down past the window scrolls", {kKeyDown, kKeyEnter}, 109, kPickSelect, 110, 101},
      {"PgDn a window", {kKeyPgDn, kKeyEnter}, 100, kPickSelect, 110, 110},
      {"PgDn stops at the end",
       {kKeyPgDn, kKeyPgDn, kKeyPgDn, kKeyEnter},
       100,
       kPickSelect,
       129,
       120},
      {"PgUp back", {kKeyPgDn, kKeyPgUp, kKeyEnter}, 103, kPickSelect, 103, 100},
      {"End", {kKeyEnd, kKeyEnter}, 100, kPickSelect, 129, 120},
      {"Down at the last stays", {kKeyEnd, kKeyDown, kKeyEnter}, 100, kPickSelect, 129, 120},
      {"Home", {kKeyEnd, kKeyHome, kKeyEnter}, 100, kPickSelect, 100, 100},
      {"Up above the window scrolls",
       {kKeyEnd, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp, kKeyUp,
        kKeyEnter},
       100,
       kPickSelect,
       119,
       119},
      {"Esc gives none", {kKeyDown, kKeyEsc}, 100, kPickExit, 101, 100},
      {"an added key gives its command", {kKeyDown, kKeyX}, 100, 7, 101, 100},
      {"other keys do nothing", {CharKeyWord('q'), kKeyF2, kKeyEnter}, 104, kPickSelect, 104, 100},
      {"a stale choice is kept inside", {kKeyEnter}, 500, kPickSelect, 129, 120},
  };
  for (const Case& c : cases) {
    PickList l = List();
    ASSERT_TRUE(AddPickCommand(l, kKeyX, 7));
    l.choice = c.start;
    Type(c.keys);
    EXPECT_EQ(RunPickList(l), c.command) << c.what;
    EXPECT_EQ(l.choice, c.choice) << c.what;
    EXPECT_EQ(l.top, c.top) << c.what;
    EXPECT_FALSE(KeyPressed()) << c.what;
  }
}

TEST_F(KitPickListTest, WindowShowsItemsBarAndAlternateColoursAndGoesAway) {
  for (int row = 1; row <= 25; ++row) FastWrite(std::string(80, char('a' + row)), row, 1, 0x07);
  std::string before = testsupport::ScreenDump(false), attrsBefore = testsupport::AttrDump();
  PickHelpRoutine = RecordHelp;
  PickColors colors{0x1F, 0x1E, 0x2F, 0x70, 0x1B, 0x3F};
  PickList l = NewPickList(NumberedItem, 100, 30, 10, 4, 40, 15, " Pick ", colors);
  l.helpTopic = 77;
  l.choice = 113;
  Type({kKeyF1, kKeyDown, kKeyDown, kKeyF1, kKeyEsc});
  EXPECT_EQ(RunPickList(l), kPickExit);

  ASSERT_EQ(seen.calls, 2);
  EXPECT_EQ(seen.unitCode, kPickUnitCode);
  EXPECT_EQ(seen.id, PickRoutineId(NumberedItem));
  EXPECT_EQ(seen.topic, 77);
  // Bar on 115 (an alternate item): rows 5..14 hold items 106..115.
  EXPECT_EQ(seen.rows[3], "╒═══════════ Pick ════════════╕");
  EXPECT_EQ(seen.attrs[3].substr(0, 2), "1E");
  EXPECT_EQ(seen.attrs[3].substr(12 * 3, 2), "2F");  // the header
  EXPECT_EQ(seen.rows[4], "│ Item 106                    │");
  EXPECT_EQ(seen.rows[13], "│ Item 115                    │");
  EXPECT_EQ(seen.rows[14].substr(0, 3), "╘");
  EXPECT_EQ(seen.attrs[4].substr(3, 29 * 3 - 1), RowAttrsOf(0x1F));
  EXPECT_EQ(seen.attrs[12].substr(3, 29 * 3 - 1), RowAttrsOf(0x1F));  // 114
  EXPECT_EQ(seen.attrs[13].substr(3, 29 * 3 - 1), RowAttrsOf(0x3F));  // 115 under the bar
  EXPECT_EQ(seen.attrs[13].substr(0, 2), "1E");                       // its frame
  // At the first call the bar was on 113, rows held 104..113: 105 in the alternate colour.
  EXPECT_EQ(seen.firstAttrs[5].substr(3, 29 * 3 - 1), RowAttrsOf(0x1B));
  EXPECT_EQ(seen.firstAttrs[13].substr(3, 29 * 3 - 1), RowAttrsOf(0x70));
  EXPECT_FALSE(PickAlternate);  // cleared after drawing

  // The screen beneath is back.
  EXPECT_EQ(testsupport::ScreenDump(false), before);
  EXPECT_EQ(testsupport::AttrDump(), attrsBefore);
}

TEST_F(KitPickListTest, AddedKeysAreRefusedWhenTakenOrTooMany) {
  PickList l = List();
  EXPECT_FALSE(AddPickCommand(l, 0, 3));
  for (uint16_t key :
       {kKeyEnter, kKeyEsc, kKeyF1, kKeyUp, kKeyDown, kKeyPgUp, kKeyPgDn, kKeyHome, kKeyEnd})
    EXPECT_FALSE(AddPickCommand(l, key, 3)) << KeyName(key);
  EXPECT_TRUE(AddPickCommand(l, kKeyTab, 3));
  EXPECT_FALSE(AddPickCommand(l, kKeyTab, 4));  // twice
  for (int i = 1; i < kPickCommandsMax; ++i)
    EXPECT_TRUE(AddPickCommand(l, FKey(1 + i % 10) + i, 9));
  EXPECT_FALSE(AddPickCommand(l, kKeyF9, 9));  // full
  EXPECT_EQ(l.commandCount, kPickCommandsMax);
}

TEST_F(KitPickListTest, EmptyListIgnoresEnterNoHelpWithoutRoutineAndNoWindowWithoutHeap) {
  PickList l = NewPickList(NumberedItem, 1, 0, 1, 3, 20, 15, "", PickColors{});
  Type({kKeyEnter, kKeyF1, kKeyDown, kKeyEsc});
  EXPECT_EQ(RunPickList(l), kPickExit);
  EXPECT_FALSE(KeyPressed());
  EXPECT_EQ(RowText(4, 2, 19), std::string(19, ' '));

  Heap& heap = *Pc().heap;
  heap.SetBudget(heap.Used() + 100);
  PickList big = List();
  EXPECT_EQ(RunPickList(big), kPickFailed);
}

}  // namespace
