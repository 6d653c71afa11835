// The item texts of the service program's pick lists: mould names with their numbers and
// counters, the n-th named mould, and the lines of the error-text table with their colours.
#include "help/pick_items.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/kit/pick_list.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using namespace help;

// The tests run the item routines against mould files and tables they fill themselves, so each
// expected text follows from a few values set just before.
class PickItemsTest : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    // The twenty mould files, no mould named.
    for (int n = 0; n < 20; ++n)
      WriteFile("FORMDA" + std::to_string(n) + ".DAT", std::string(39000, '\0'));
  }
  // Writes through the reference the pager returns for that mould, so SetUp's blank files must
  // exist first.
  void Name(uint16_t mould, const char* name) {
    services::MouldRecordOf(mould, 1, services::MouldPages).MouldName = name;
  }
};

TEST_F(PickItemsTest, MouldsShowTheirNamesNumbersAndCounters) {
  Name(7, "ABC");
  Name(1234, "Door panel");
  // The name is padded to 24 columns (3 letters and 21 blanks), and the number takes at least two
  // places: " 7", but 1234 in full.
  EXPECT_EQ(MouldItem(7), "ABC" + std::string(21, ' ') + " ( 7)  ");
  EXPECT_EQ(AllMouldsItem(7), MouldItem(7));
  EXPECT_EQ(MouldItem(1234), "Door panel" + std::string(14, ' ') + " (1234)  ");
  EXPECT_EQ(MouldItem(2000), "");
  services::ConsumptionRecordType counters{};
  counters.GoodShotsOfMould[7] = 65535;
  // Only the address is stored, so counters must outlive the MouldCountItem calls below. The count
  // is right-aligned in six columns.
  CountedConsumption = &counters;
  EXPECT_EQ(MouldCountItem(7), MouldItem(7) + " 65535");
  EXPECT_EQ(MouldCountItem(8), MouldItem(8) + "     0");
  EXPECT_EQ(MouldCountItem(2000), "");
}

TEST_F(PickItemsTest, TheNthNamedMouldIsCountedOverTheNamedOnes) {
  Name(1, "One");
  Name(3, "Three");
  Name(4, "Four");
  // Moulds 1, 3 and 4 are named, so the third is mould 4. Unlike MouldItem's text, this one ends
  // at the bracket.
  EXPECT_EQ(NthMouldItem(3), "Four" + std::string(20, ' ') + " ( 4)");
  EXPECT_EQ(FoundMould, 4);
  EXPECT_EQ(NthMouldItem(2), "Three" + std::string(19, ' ') + " ( 3)");
  EXPECT_EQ(NthMouldItem(0), std::string(24, ' ') + " ( 0)");
  EXPECT_EQ(FoundMould, 0);
  // Too few named: nothing, and no mould found.
  EXPECT_EQ(NthMouldItem(4), "");
  EXPECT_EQ(FoundMould, 0);
}

TEST_F(PickItemsTest, ErrorTextLinesAndTheirAlternateColour) {
  std::vector<uint8_t> table(2 + 81 * kErrorTextLines, 0);
  auto line = [&](int i, std::string_view text) {
    table[std::size_t(2 + 81 * i)] = uint8_t(text.size());
    std::copy(text.begin(), text.end(), table.begin() + 3 + 81 * i);
  };
  line(0, "Alarm 1 flow too low");
  line(1, " indented");
  line(2, "Plain");
  line(400, "Last");
  table[2 + 81 * 3 + 1] = 'A';  // an empty line over a stale 'A'
  ErrorTextTable = table.data();
  struct Case {
    uint16_t item;
    const char* text;
    bool alternate;
  };
  for (const Case& c :
       {Case{0, "Alarm 1 flow too low", true}, Case{1, " ", false}, Case{2, "Plain", false},
        Case{3, "", true}, Case{400, "Last", false}, Case{401, "", false}}) {
    // Cleared each time so that the true left by item 0 cannot carry over to item 1.
    platform::kit::PickAlternate = false;
    EXPECT_EQ(TextItem(c.item), c.text) << c.item;
    EXPECT_EQ(platform::kit::PickAlternate, c.alternate) << c.item;
  }
}

TEST_F(PickItemsTest, TheInitialisationsClearTheirWords) {
  StartupResetWord = 5;
  KeyHookWord1 = KeyHookWord2 = 7;
  StartupResetInit();
  InitKeyHook();
  EXPECT_EQ(StartupResetWord, 0);
  // A 7 left in either word would make the sum 7 or 14.
  EXPECT_EQ(KeyHookWord1 + KeyHookWord2, 0);
  EXPECT_NE(KeyReader, nullptr);
}

}  // namespace
