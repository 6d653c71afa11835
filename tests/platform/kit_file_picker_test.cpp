// The file picker: the names it lists for a mask and an attribute (search order, no
// directories, extensions and case by its options), the name it gives back as it opens, Esc,
// an empty or missing directory, its window and help on F1.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/file_picker.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::RowAttrs;
using testsupport::RowText;

// By the checks below, the first four are a name, the frame, the header and the name under the
// bar.
constexpr uint8_t kPickerColors[kPickColorCount] = {0x4F, 0x42, 0x2F, 0x1E, 0x00, 0x00};

// Globals outlive a test, so SetUp clears the count before each one.
int helpCalls = 0;
uint8_t helpUnit = 0;
void RecordHelp(uint8_t unitCode, const void*, uint16_t) {
  ++helpCalls;
  helpUnit = unitCode;
}

class KitFilePickerTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    helpCalls = 0;
    // B is written before A, so a list in order of creation would fail the first case. X.TXT
    // doesn't fit the mask.
    for (const char* f : {"robot/B.RBP", "robot/A.RBP", "robot/LONGNAME.RBP", "robot/X.TXT"})
      WriteFile(f, "12");
    // The name fits the mask, so only its being a directory keeps it off the list.
    std::filesystem::create_directories(workDir() / "robot" / "SUB.RBP");
  }
  // The keys have to be queued before the picker is called, because it reads them while it runs.
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(PushKey(k));
  }
  // 0x2F lacks 0x10, the DOS directory bit. The window starts at column 1 and spans rows 3 to 15.
  int Pick(std::string& name) {
    return GetFileName("robot\\*.rbp", 0x2F, 1, 3, 15, PickColorsOf(kPickerColors), name);
  }
};

TEST_F(KitFilePickerTest, PicksInSearchOrderAndGivesTheNameAsItOpens) {
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    int result;
    const char* name;
  };
  const std::vector<Case> cases = {
      {"first", {kKeyEnter}, kDirPicked, "ROBOT\\A.RBP"},
      {"second", {kKeyDown, kKeyEnter}, kDirPicked, "ROBOT\\B.RBP"},
      {"last, no directory after it", {kKeyEnd, kKeyEnter}, kDirPicked, "ROBOT\\LONGNAME.RBP"},
      {"Esc", {kKeyDown, kKeyEsc}, kDirEscaped, ""},
  };
  for (const Case& c : cases) {
    // With old text in the string, the Esc case shows that the picker empties it.
    std::string name = "stale";
    Type(c.keys);
    EXPECT_EQ(Pick(name), c.result) << c.what;
    EXPECT_EQ(name, c.name) << c.what;
    if (c.result == kDirPicked) {
      EXPECT_TRUE(dos::FileExists(name)) << c.what;
    }
  }
}

TEST_F(KitFilePickerTest, WindowFromColumnOneWithNamesWithoutExtensions) {
  DirShowExtensions = false;
  PickHelpRoutine = RecordHelp;
  std::string name;
  Type({kKeyDown, kKeyF1});
  // No key closes the window, so the picker runs out of keys and throws while its screen is still
  // there to check.
  EXPECT_THROW(Pick(name), KeyScriptExhausted);
  EXPECT_EQ(helpCalls, 1);
  EXPECT_EQ(helpUnit, kPickUnitCode);
  // The header is wider than the names: 15 columns inside.
  EXPECT_EQ(RowText(3, 1, 17), "╒═ ROBOT\\*.RBP ═╕");
  EXPECT_EQ(RowAttrs(3, 1, 3), "42 42 2F");
  EXPECT_EQ(RowText(4, 1, 17), "│ A             │");
  EXPECT_EQ(RowAttrs(4, 2, 1), "4F");
  EXPECT_EQ(RowText(5, 1, 17), "│ B             │");
  EXPECT_EQ(RowAttrs(5, 2, 1), "1E");
  EXPECT_EQ(RowText(6, 1, 17), "│ LONGNAME      │");
  // Three names fill rows 4 to 6. SUB or X would show up here.
  EXPECT_EQ(RowText(7, 1, 17), "│               │");
  EXPECT_EQ(RowText(15, 1, 17), "╘═══════════════╛");
}

TEST_F(KitFilePickerTest, OptionsAndNothingToPick) {
  DirUpperCase = false;
  std::string name;
  Type({kKeyF1});  // no help routine: nothing happens
  EXPECT_THROW(Pick(name), KeyScriptExhausted);
  EXPECT_EQ(RowText(4, 2, 7), " a.rbp ");
  FlushKeys();

  // No key is queued, so a picker that waited for one would throw instead of returning.
  EXPECT_EQ(GetFileName("robot\\*.rbx", 0x2F, 1, 3, 15, PickColors{}, name), kDirNoFiles);
  EXPECT_EQ(GetFileName("nodir\\*.rbp", 0x2F, 1, 3, 15, PickColors{}, name), kDirNoFiles);
  EXPECT_EQ(name, "");
}

}  // namespace
