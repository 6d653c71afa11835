// The help unit: the topic the hook shows for each caller, the window for a topic the file
// lacks, the results of opening the help file with their lines and exit code 1, the kit's
// reader on cut and damaged copies of the shipped file, and the topics the shipped files hold.
#include "help/help_unit.h"

#include <gtest/gtest.h>

#include <random>

#include "apps/help_files.h"
#include "cycle/setup/setup_menu.h"
#include "help/pick_items.h"
#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/help_windows.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using testsupport::RowText;
using testsupport::ScreenContains;
using namespace help;

class HelpUnitTest : public viewertest::ViewerTest {
 protected:
  // The hook until it waits for a key: what it shows then.
  void Hook(uint8_t unitCode, const void* id, uint16_t topic) {
    platform::kit::ClrScr();
    try {
      HelpHook(unitCode, id, topic);
    } catch (const platform::KeyScriptExhausted&) {
    }
  }
  void CloseWindows() {
    while (platform::kit::WindowsShown() > 0) {
      platform::kit::WindowPtr w = platform::kit::EraseTopWindow();
      platform::kit::DisposeWindow(w);
    }
  }
  std::string Shipped(int i) { return std::string(apps::kHelpFiles[i].bytes); }
};

const void* Id(platform::kit::PickItemRoutine r) {
  return platform::kit::PickRoutineId(r);
}
std::string OtherItem(uint16_t) {
  return "";
}

TEST_F(HelpUnitTest, TheHookShowsTheTopicOfTheCaller) {
  OpenHelpFile();
  int form = 0;
  struct Case {
    const char* name;
    uint8_t unitCode;
    const void* id;
    uint16_t topic;
    const char* shows;  // the title in the help window's frame, or the number reported
  };
  const Case cases[] = {
      {"topic 0", 3, &form, 0, nullptr},
      {"a date field", 3, &form, 260, "From date / To date"},
      {"a shift field", 3, &form, 290, "Shift times"},
      {"49 is topic 1", 3, &form, 49, "How help works"},
      {"a menu item below 50", 2, &form, 7, "How help works"},
      {"50 is not in the file", 3, &form, 50, "Topic nummer ..... 50"},
      {"a setup-menu topic", 2, &form, 310, "Topic nummer ..... 310"},
      {"NthMouldItem", 1, Id(NthMouldItem), 5, "Named moulds"},
      {"MouldCountItem", 1, Id(MouldCountItem), 5, "Good shots per mould"},
      {"MouldItem", 1, Id(MouldItem), 5, "Mould list"},
      {"TextItem", 1, Id(TextItem), 5, "Error texts"},
      {"AllMouldsItem", 1, Id(AllMouldsItem), 5, "All moulds by name"},
      {"another list", 1, Id(OtherItem), 260, nullptr},
      {"a list's topic 0", 1, Id(MouldItem), 0, nullptr},
  };
  for (const Case& c : cases) {
    Hook(c.unitCode, c.id, c.topic);
    if (c.shows)
      EXPECT_TRUE(ScreenContains(c.shows)) << c.name;
    else
      EXPECT_EQ(platform::kit::WindowsShown(), 0) << c.name;
    CloseWindows();
  }
}

TEST_F(HelpUnitTest, ATopicTheFileLacksShowsBothNumbersUntilAKey) {
  OpenHelpFile();
  int form = 0;
  for (bool spanish : {false, true}) {
    services::ProgramVariant = spanish ? services::Variant::Spanish : services::Variant::English;
    Hook(3, &form, 50);
    int row = 0, column = 0;
    EXPECT_TRUE(testsupport::FindText(spanish ? "Alarma " : " Error ", row, column));
    EXPECT_EQ(row, 5);
    EXPECT_EQ(testsupport::RowAttrs(5, 10, 1), "4F");
    const char* lines[] = {
        "",
        spanish ? "Ayuda no dispon. para este campo !!!!" : "No help available for this field !!!!",
        "",
        spanish ? "Por favor anote estos 2 Nº...." : "Please note these 2 numbers ..",
        "",
        "Topic nummer ..... 50",
        "UnitCode nummer .. 3"};
    for (int i = 0; i < 7; ++i) {
      std::string row = RowText(6 + i, 11, 64);
      EXPECT_EQ(row.substr(0, row.find_last_not_of(' ') + 1), lines[i]) << i;
    }
    EXPECT_EQ(testsupport::RowAttrs(7, 11, 1), "4F");
    CloseWindows();
  }
  // A key closes it; the screen that asked goes on.
  platform::kit::ClrScr();
  platform::kit::PushKey('x');
  HelpHook(3, nullptr, 50);
  EXPECT_EQ(platform::kit::WindowsShown(), 0);
}

TEST_F(HelpUnitTest, AFileThatCannotBeOpenedEndsTheProgramWithItsLine) {
  const std::string english = Shipped(0);
  struct Case {
    const char* name;
    std::string file;  // empty: no file
    bool spanish;
    const char* line;
  };
  std::string noEnd = english.substr(0, english.find("@END"));
  std::string badHeader = "HELPFILE 1 90\r\n" + english.substr(english.find('\n') + 1);
  std::string outOfOrder = english;
  outOfOrder.replace(outOfOrder.find("@262"), 4, "@259");
  const Case cases[] = {
      {"missing", "", false, "Help file TAVRIS.HLP not found"},
      {"missing Spanish file", "", true, "Help file TAVRIS.HLP not found"},
      {"no end", noEnd, false, "Unexpected end of file reading TAVRIS.HLP"},
      {"too wide", badHeader, false, "Help file has invalid format"},
      {"topic out of order", outOfOrder, false, "Help file has invalid format"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(workDir() / "ZOVOVOV.IRI");
    std::filesystem::remove(workDir() / "TAVRISSP.HLP");
    if (!c.file.empty()) WriteFile("ZOVOVOV.IRI", c.file);
    // The Spanish program looks for its own file only.
    if (c.spanish) WriteFile("ZOVOVOV.IRI", english);
    Restart();
    services::ProgramVariant = c.spanish ? services::Variant::Spanish : services::Variant::English;
    EXPECT_EQ(RunUntilHalt(OpenHelpFile), 1);
    EXPECT_EQ(RowText(1, 1, int(std::string(c.line).size())), c.line);
    // The line names the file by its old name: the next says which one, and where.
    const std::string looked = std::string("The program looks for its help file ") +
                               (c.spanish ? "TAVRISSP.HLP" : "ZOVOVOV.IRI") +
                               " in the working folder ";
    EXPECT_EQ(RowText(2, 1, int(looked.size())), looked);
  }
  // Any other result is named by its number.
  std::filesystem::remove(workDir() / "ZOVOVOV.IRI");
  std::filesystem::create_directory(workDir() / "ZOVOVOV.IRI");
  Restart();
  EXPECT_EQ(RunUntilHalt(OpenHelpFile), 1);
  EXPECT_EQ(RowText(1, 1, 26), "Help initialization error ");
  EXPECT_NE(RowText(1, 27, 3), "   ");
}

TEST_F(HelpUnitTest, TheReaderGivesAResultForEveryCutAndDamagedFile) {
  // The shipped file's first topics and its end: every cut of it is read, so it is kept to
  // a few topics of each kind of line.
  const std::string shipped = Shipped(0);
  const std::string good = shipped.substr(0, shipped.find("@262")) + "@END\r\n";
  uint8_t colors[platform::kit::kHelpColorCount] = {};
  auto open = [&](const std::string& bytes) {
    WriteFile("ZOVOVOV.IRI", bytes);
    platform::kit::HelpPtr h = nullptr;
    int result = platform::kit::OpenHelp("ZOVOVOV.IRI", 8, 7, 19, 2, colors, h);
    if (result == 0) {
      // Every topic of an index that was read shows and closes.
      for (uint16_t t = 0; t < h->topics; ++t) {
        platform::kit::PushKey(platform::kit::kKeyEnd);
        platform::kit::PushKey(platform::kit::kKeyEsc);
        platform::kit::ShowHelp(h, h->index[t].number);
      }
      platform::kit::CloseHelp(h);
    }
    return result;
  };
  // Cut before its last line the file ends too soon; cut inside a line it may be a line out
  // of place. From "@END" on it is whole.
  const std::size_t end = good.find("@END") + 4;
  for (std::size_t n = 0; n < good.size(); ++n) {
    int result = open(good.substr(0, n));
    if (n < end)
      EXPECT_TRUE(result == 100 || result == 106) << n << " bytes: " << result;
    else
      EXPECT_EQ(result, 0) << n << " bytes";
  }
  std::mt19937 random(1995);
  for (int k = 0; k < 300; ++k) {
    std::string bad = good;
    for (int hits = 1 + int(random() % 4); hits > 0; --hits)
      bad[random() % bad.size()] = char(random() % 256);
    int result = open(bad);
    EXPECT_TRUE(result == 0 || result == 100 || result == 106) << k << ": " << result;
  }
}

TEST_F(HelpUnitTest, TheShippedFilesHoldEveryTopicOfTheViewer) {
  uint8_t colors[platform::kit::kHelpColorCount] = {};
  ASSERT_EQ(apps::kHelpFileCount, 2);
  for (int i = 0; i < apps::kHelpFileCount; ++i) {
    SCOPED_TRACE(std::string(apps::kHelpFiles[i].name));
    platform::kit::HelpPtr h = nullptr;
    ASSERT_EQ(platform::kit::OpenHelp(apps::kHelpFiles[i].name, 8, 7, 19, 2, colors, h), 0);
    for (uint16_t topic : {1, 260, 261, 262, 263, 264, 265, 266, 268, 269, 290})
      EXPECT_NE(platform::kit::FindHelpTopic(h, topic), nullptr) << topic;
    EXPECT_EQ(platform::kit::FindHelpTopic(h, 267), nullptr);
    platform::kit::CloseHelp(h);
  }
}

// One topic per item of the setup menu and the screen it opens: 300 + the item's key.
TEST_F(HelpUnitTest, TheShippedFilesHoldATopicForEverySetupMenuItem) {
  using namespace cycle;
  const uint16_t keys[] = {KeyLogIn,           KeyLogOut,        KeyComponents,
                           KeyDisplay,         KeyCycleAndLogs,  KeyPlc,
                           KeyCardsAndInputs,  KeyAnalogOffsets, KeyConfiguration,
                           KeySystemConstants, KeyTolerances,    KeyServoParameters,
                           KeyMoulds,          KeyCounters,      KeyMultiPositionTable,
                           KeyBarcodeTexts,    KeyPlcDisplays,   KeyUsers,
                           KeyLogInHistory,    KeyFilterCleaning};
  uint8_t colors[platform::kit::kHelpColorCount] = {};
  for (int i = 0; i < apps::kHelpFileCount; ++i) {
    SCOPED_TRACE(std::string(apps::kHelpFiles[i].name));
    platform::kit::HelpPtr h = nullptr;
    ASSERT_EQ(platform::kit::OpenHelp(apps::kHelpFiles[i].name, 8, 7, 19, 2, colors, h), 0);
    for (uint16_t key : keys)
      EXPECT_NE(platform::kit::FindHelpTopic(h, kSetupHelpTopicBase + key), nullptr) << key;
    platform::kit::CloseHelp(h);
  }
  // The menu's F1 on "Moulds" opens its topic in the viewer's own help.
  OpenHelpFile();
  Hook(2, nullptr, kSetupHelpTopicBase + KeyMoulds);
  EXPECT_TRUE(ScreenContains("Moulds"));
  EXPECT_TRUE(ScreenContains("constant shot time"));
  CloseWindows();
}

}  // namespace
