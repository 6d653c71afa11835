// The setup menu: log-in and log-out through its keys, the filter question on opening, the
// save question and the log-in history, newest first.
#include "cycle/setup/setup_menu.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/interactive_units.h"
#include "cycle/setup/users.h"
#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

using platform::kit::kKeyEnter;
using platform::kit::kKeyEsc;

class SetupMenuTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ASSERT_TRUE(services::TakeIULogImage());
    *services::IULogImage = services::IULogImageType{};
    services::ToleranceRecord.SetupValue126 = 4;
    services::FilterHistory[1].Day = platform::kit::Today();  // not due
  }
  void Keys(std::string_view typed, std::initializer_list<uint16_t> after = {}) {
    for (char c : typed) Pc().keyboard->Push(uint8_t(c));
    for (uint16_t k : after) Pc().keyboard->Push(k);
  }
  void Hansen() {
    services::UserTable[3].Name = "Hansen";
    SetUserCode(services::UserTable[3], 3, "4711");
    ApplyAccessLock();
  }
  bool KeysLeft() { return !Pc().keyboard->Waiting().empty(); }
};

TEST_F(SetupMenuTest, LogInAndOutThroughTheMenu) {
  Hansen();
  EXPECT_EQ(AccessLock, 1);
  // 'L' chooses "Log in" at once ("Log-in history" is chosen by its 'h').
  Keys("L4711", {kKeyEnter, kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(services::CurrentUser, 3);
  EXPECT_EQ(AccessLock, 0);
  // The first item is now "Log out".
  Keys("L", {kKeyEsc});
  EscMenu();
  EXPECT_EQ(AccessLock, 1);
  EXPECT_EQ(services::CurrentUser, 0);
  EXPECT_EQ(IULog().NextSlot, 2);
  EXPECT_EQ(IULog().Slots[1].Kind, kIULogOut);
  EXPECT_EQ(LogInHistoryLine(0).substr(22), "3   Hansen       out");
  EXPECT_EQ(LogInHistoryLine(1).substr(22), "3   Hansen       in");
  EXPECT_EQ(LogInHistoryCount(), 2);
}

// The code field takes eight characters: a code of eight logs in, and a ninth typed is not
// taken.
TEST_F(SetupMenuTest, TheLogInTakesACodeOfEightCharacters) {
  services::UserTable[3].Name = "Hansen";
  SetUserCode(services::UserTable[3], 3, "12345678");
  ApplyAccessLock();
  Keys("L123456789", {kKeyEnter, kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(services::CurrentUser, 3);
  EXPECT_EQ(AccessLock, 0);
}

TEST_F(SetupMenuTest, AWrongCodeOrEscLeavesTheScreensLocked) {
  Hansen();
  Keys("L4712", {kKeyEnter, kKeyEsc /* the error box */, kKeyEsc});
  EscMenu();
  Keys("L4711", {kKeyEsc, kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(AccessLock, 1);
  EXPECT_EQ(LogInHistoryCount(), 0);
}

TEST_F(SetupMenuTest, WithoutCodesThereIsNoLogIn) {
  // No item has the select character 'L' then, so it chooses nothing; the history opens on
  // its 'h' and closes on Esc.
  Keys("Lh", {kKeyEsc, kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(AccessLock, 0);
}

TEST_F(SetupMenuTest, TheFilterQuestionComesOnOpeningWhenACleaningIsDue) {
  struct Case {
    int daysAgo;
    bool due;
  };
  for (Case c : {Case{28, false}, Case{29, true}}) {
    services::FilterHistory[1].Day = uint16_t(platform::kit::Today() - c.daysAgo);
    EXPECT_EQ(FilterCleaningDue(), c.due) << c.daysAgo;
  }
  Keys("y", {kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(testsupport::Copy(services::FilterHistory[1].Day), platform::kit::Today());
  EXPECT_EQ(ReadFile("FILTER.DAT").size(), 81u);
}

// The question's box saves nothing beneath it: once answered, the screen it stood on is
// drawn again, so neither the menu's opening nor the "Filter cleaning" item leaves it there.
TEST_F(SetupMenuTest, TheFilterQuestionsBoxGoesOnceAnswered) {
  for (int row = 1; row <= 25; ++row)
    platform::kit::FastWrite(std::string(80, char('A' + row)), row, 1, uint8_t(row));
  const std::string text = testsupport::ScreenDump(), attributes = testsupport::AttrDump();
  services::FilterHistory[1].Day = uint16_t(platform::kit::Today() - 29);
  Keys("y", {kKeyEsc});
  EscMenu();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(testsupport::ScreenDump(), text);
  EXPECT_EQ(testsupport::AttrDump(), attributes);
  Keys("n");
  FilterCleaningScreen();
  EXPECT_EQ(testsupport::ScreenDump(), text);
  EXPECT_EQ(testsupport::AttrDump(), attributes);
}

// The three cleanings kept, the first and the last among them, stand below the question
// while it waits; one not recorded says so.
TEST_F(SetupMenuTest, TheFilterCleaningScreenListsTheCleaningsKept) {
  services::FilterHistory[1] = {"Hansen", platform::kit::DMYtoDate(19, 12, 2026)};
  services::FilterHistory[2] = {};
  services::FilterHistory[3] = {"Olsen", platform::kit::DMYtoDate(1, 2, 2026)};
  EXPECT_THROW(FilterCleaningScreen(), platform::KeyScriptExhausted);
  EXPECT_EQ(testsupport::RowText(19, 18, 21), "1. 19/12-2026  Hansen");
  EXPECT_EQ(testsupport::RowText(20, 18, 15), "2. not recorded");
  EXPECT_EQ(testsupport::RowText(21, 18, 20), "3. 01/02-2026  Olsen");
}

TEST_F(SetupMenuTest, SaveChangesAnswers) {
  for (char c : std::string("YyJjSs")) {
    Keys(std::string(1, c));
    EXPECT_TRUE(AskSaveChanges()) << c;
  }
  for (uint16_t k : {uint16_t('N'), kKeyEsc, kKeyEnter}) {
    Pc().keyboard->Push(k);
    EXPECT_FALSE(AskSaveChanges()) << k;
  }
}

}  // namespace
