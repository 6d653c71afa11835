// Menus: the keys as a table (moving, choosing, select characters with and without the
// option, added keys, Esc), submenus that open and close and keep their place between
// choices, what the menu draws, help on F1 and the screen beneath coming back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/kit/menus.h"
#include "platform/pc/pc.h"
#include "tests/support/help_calls.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::helpCalls;
using testsupport::RecordHelp;
using testsupport::RowAttrs;
using testsupport::RowText;

constexpr uint8_t kColors[kMenuColorCount] = {0x17, 0x4E, 0x1B, 0x5E, 0x1E, 0x0E, 0x17, 0x03};
constexpr uint8_t kFrame[6] = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
constexpr uint8_t kOverview = 15;

class KitMenusTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    helpCalls.clear();
  }
  void TearDown() override {
    DisposeMenu(menu_);
    PcTest::TearDown();
  }
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(PushKey(k));
  }
  // The service program's five items at column 38, row 6, help row 1, no header.
  Menu& Service() {
    menu_ = NewMenu();
    AddSubMenu(*menu_, 38, 6, 1, "", MenuFrameOf(kFrame), MenuColorsOf(kColors));
    AddMenuItem(*menu_, "Search in logdata", 1, 22, "", 1);
    AddMenuItem(*menu_, "Profile print", 1, 26, "", 2);
    AddMenuItem(*menu_, "Choose shift", 2, 23, "", 3);
    AddMenuItem(*menu_, "Logdata backup", 1, 24, "", 4);
    AddMenuItem(*menu_, "Show diskstatus", 6, 25, "", 5);
    PopSubLevel(*menu_);
    ResetMenu(*menu_);
    EXPECT_TRUE(AddMenuCommand(*menu_, kKeyCtrlT, kOverview));
    return *menu_;
  }
  // A top level with a submenu under its second item, and help texts.
  Menu& Nested() {
    menu_ = NewMenu();
    AddSubMenu(*menu_, 2, 3, 25, " Setup ", FrameChars{}, MenuColors{});
    AddMenuItem(*menu_, "Alpha", 1, 1, "First item", 301);
    AddMenuItem(*menu_, "Configuration", 1, 2, "Opens more", 302);
    AddSubMenu(*menu_, 20, 5, 25, "", FrameChars{}, MenuColors{});
    AddMenuItem(*menu_, "Components", 1, 21, "Sub one", 321);
    AddMenuItem(*menu_, "Display", 1, 22, "Sub two", 322);
    PopSubLevel(*menu_);
    AddMenuItem(*menu_, "Apple", 1, 3, "", 303);  // shares its select character with Alpha
    AddMenuItem(*menu_, "Beta", 1, 4, "", 304);
    return *menu_;
  }
  MenuPtr menu_ = nullptr;
};

TEST_F(KitMenusTest, ServiceMenuKeys) {
  struct Case {
    const char* what;
    bool option;
    std::vector<uint16_t> keys;
    uint16_t key;
    uint8_t command;
  };
  const std::vector<Case> cases = {
      {"Enter", false, {kKeyEnter}, 22, kMenuSelect},
      {"Down", false, {kKeyDown, kKeyEnter}, 26, kMenuSelect},
      {"Up at the first stays", false, {kKeyUp, kKeyEnter}, 22, kMenuSelect},
      {"End", false, {kKeyEnd, kKeyEnter}, 25, kMenuSelect},
      {"Down at the last stays", false, {kKeyEnd, kKeyDown, kKeyEnter}, 25, kMenuSelect},
      {"Home", false, {kKeyEnd, kKeyHome, kKeyEnter}, 22, kMenuSelect},
      {"Esc", false, {kKeyDown, kKeyEsc}, 0, kMenuExit},
      {"Ctrl-T", false, {kKeyDown, kKeyCtrlT}, 26, kOverview},
      {"select character moves", false, {CharKeyWord('h'), kKeyEnter}, 23, kMenuSelect},
      {"either case", false, {CharKeyWord('D'), kKeyEnter}, 25, kMenuSelect},
      {"not a select character",
       false,
       {CharKeyWord('x'), CharKeyWord('o'), kKeyEnter},
       22,
       kMenuSelect},
      {"with the option it chooses", true, {CharKeyWord('l')}, 24, kMenuSelect},
      {"with the option, upper case", true, {CharKeyWord('P')}, 26, kMenuSelect},
  };
  for (const Case& c : cases) {
    Menu& m = Service();
    MenuSelectChooses = c.option;
    Type(c.keys);
    uint8_t command = 0;
    EXPECT_EQ(MenuChoice(m, command), c.key) << c.what;
    EXPECT_EQ(command, c.command) << c.what;
    EXPECT_FALSE(KeyPressed()) << c.what;
    EraseMenu(m, false);
    DisposeMenu(menu_);
  }
}

TEST_F(KitMenusTest, SharedSelectCharacterMovesOnEvenWithTheOption) {
  Menu& m = Nested();
  MenuSelectChooses = true;
  uint8_t command = 0;
  // 'a': Alpha and Apple share it, the bar moves on from item to item; 'b' chooses Beta.
  Type({CharKeyWord('a'), CharKeyWord('a'), kKeyF1, CharKeyWord('b')});
  EXPECT_EQ(MenuChoice(m, command), 4);
  EXPECT_EQ(command, kMenuSelect);
  ASSERT_EQ(helpCalls.size(), 0u);  // no help routine installed: F1 does nothing
  MenuHelpRoutine = RecordHelp;
  Type({kKeyUp, kKeyF1, kKeyEnter});
  EXPECT_EQ(MenuChoice(m, command), 3);
  ASSERT_EQ(helpCalls.size(), 1u);
  EXPECT_EQ(helpCalls[0].unitCode, kMenuUnitCode);
  EXPECT_EQ(helpCalls[0].id, static_cast<const void*>(&m));
  EXPECT_EQ(helpCalls[0].topic, 303);
}

TEST_F(KitMenusTest, SubmenusOpenCloseAndKeepTheirPlace) {
  for (int row = 1; row <= 25; ++row) FastWrite(std::string(80, char('a' + row)), row, 1, 0x07);
  std::string before = testsupport::ScreenDump(false), attrsBefore = testsupport::AttrDump();
  Menu& m = Nested();
  uint8_t command = 0;
  // Into the submenu, out with Esc, in again, choose its second item.
  Type({kKeyDown, kKeyEnter, kKeyEsc, kKeyEnter, kKeyDown, kKeyEnter});
  EXPECT_EQ(MenuChoice(m, command), 22);
  EXPECT_EQ(command, kMenuSelect);

  // Both levels stay drawn: the top level with "Configuration" in the open colour, the
  // submenu with its bar, the help row with the submenu item's text.
  EXPECT_EQ(RowText(3, 2, 17), "╒════ Setup ════╕");
  EXPECT_EQ(RowText(5, 2, 17), "│ Configuration │");
  EXPECT_EQ(RowAttrs(5, 4, 1), "17");
  EXPECT_EQ(RowText(5, 20, 14), "╒════════════╕");
  EXPECT_EQ(RowText(7, 20, 14), "│ Display    │");
  EXPECT_EQ(RowAttrs(7, 21, 2), "70 70");
  EXPECT_EQ(RowText(6, 20, 14), "│ Components │");
  EXPECT_EQ(RowAttrs(6, 22, 2), "1E 1F");  // the select character, then the text
  EXPECT_EQ(RowText(25, 1, 10), "Sub two   ");
  EXPECT_EQ(RowAttrs(25, 1, 1), "0F");

  // The next choice goes on in the submenu; Esc twice leaves the menu.
  Type({kKeyUp, kKeyEnter});
  EXPECT_EQ(MenuChoice(m, command), 21);
  Type({kKeyEsc, kKeyEsc});
  EXPECT_EQ(MenuChoice(m, command), 0);
  EXPECT_EQ(command, kMenuExit);
  EXPECT_EQ(RowText(25, 1, 10), "Opens more");

  // Erased without a reset: the screen comes back, and the bar is where it was.
  EraseMenu(m, false);
  EXPECT_EQ(testsupport::ScreenDump(false), before);
  EXPECT_EQ(testsupport::AttrDump(), attrsBefore);
  Type({kKeyEnter, kKeyEnter});
  EXPECT_EQ(MenuChoice(m, command), 21);
  // Erased with a reset: the bar is back on the first item of the top level.
  EraseMenu(m, true);
  EXPECT_EQ(testsupport::ScreenDump(false), before);
  Type({kKeyEnter});
  EXPECT_EQ(MenuChoice(m, command), 1);
  DisposeMenu(menu_);
  EXPECT_EQ(testsupport::ScreenDump(false), before);
}

TEST_F(KitMenusTest, ServiceMenuLooksAsItsColoursSayAndLeavesRowOneAlone) {
  FastWrite("caller's row one", 1, 1, 0x07);
  Menu& m = Service();
  uint8_t command = 0;
  Type({kKeyDown, kKeyDown, kKeyEsc});
  MenuChoice(m, command);
  EXPECT_EQ(RowText(6, 38, 21), "╔═══════════════════╗");
  EXPECT_EQ(RowAttrs(6, 38, 1), "17");
  EXPECT_EQ(RowText(7, 38, 21), "║ Search in logdata ║");
  EXPECT_EQ(RowAttrs(7, 39, 3), "1B 1E 1B");
  EXPECT_EQ(RowText(9, 38, 21), "║ Choose shift      ║");
  EXPECT_EQ(RowAttrs(9, 39, 4), "5E 5E 5E 5E");  // under the bar
  EXPECT_EQ(RowAttrs(11, 44, 3), "1B 1E 1B");    // 'd' of "Show diskstatus"
  EXPECT_EQ(RowText(12, 38, 21), "╚═══════════════════╝");
  EXPECT_EQ(RowText(1, 1, 16), "caller's row one");  // empty help texts: no help row
}

TEST_F(KitMenusTest, AddedKeysAreRefusedWhenTakenOrTooMany) {
  Menu& m = Service();  // Ctrl-T added
  EXPECT_FALSE(AddMenuCommand(m, kKeyCtrlT, 16));
  EXPECT_FALSE(AddMenuCommand(m, 0, 16));
  for (uint16_t key : {kKeyEnter, kKeyEsc, kKeyF1, kKeyUp, kKeyDown, kKeyHome, kKeyEnd})
    EXPECT_FALSE(AddMenuCommand(m, key, 16)) << KeyName(key);
  for (int i = 1; i < kMenuCommandsMax; ++i) EXPECT_TRUE(AddMenuCommand(m, FKey(2) + i, 16));
  EXPECT_FALSE(AddMenuCommand(m, kKeyF9, 16));
}

}  // namespace
