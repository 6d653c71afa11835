// The service program's start, menu, overview and parameter file, its error-text table and its
// constant tables.
#include <gtest/gtest.h>

#include <cstring>

#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/dos/overlay.h"
#include "platform/kit/crt.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "tests/tools/service_fixture.h"
#include "tools/service_support.h"
#include "tools/service_tables.h"

namespace {

using servicetest::Hex;
using servicetest::kEnded;
using servicetest::kWaiting;
using testsupport::RowAttrs;
using testsupport::RowBytes;
using testsupport::RowText;
using testsupport::ScreenContains;

// Runs the service program with its start files in place and one command-line word, so that no
// start message takes a key from the script and the menu is the first thing to wait.
class ServiceMainTest : public servicetest::ServiceTest {
 protected:
  // The base makes the working directory and the help files, so it goes first. RunService starts
  // the program afresh, so a test may still change args or the files after this.
  void SetUp() override {
    servicetest::ServiceTest::SetUp();
    WriteStartFiles();
    args = {"FRATAV"};
  }
  // The row of the menu item under the bar (0: none), by the bar's colour.
  int BarRow() {
    // Rows 7 to 11 hold the five items, and column 40 is the first character of each. With no bar
    // the result is 0, which cannot be mistaken for an item's row.
    for (int row = 7; row <= 11; ++row)
      if (RowAttrs(row, 40, 1) == "5E") return row;
    return 0;
  }
};

TEST_F(ServiceMainTest, TheMenuStandsAtColumn38Row6InItsFrameAndColours) {
  // An empty script stops the program at its first wait for a key, with the menu still on the
  // screen for the checks below.
  ASSERT_EQ(RunService(""), kWaiting);
  // Two corners and 19 line characters make the frame 21 wide, columns 38 to 58. Top and bottom
  // stand at rows 6 and 12, which leaves five rows for the items.
  EXPECT_EQ(RowBytes(6, 38, 21), "\xC9" + std::string(19, '\xCD') + "\xBB");
  EXPECT_EQ(RowBytes(12, 38, 21), "\xC8" + std::string(19, '\xCD') + "\xBC");
  EXPECT_EQ(RowBytes(7, 38, 1), "\xBA");
  EXPECT_EQ(RowAttrs(6, 38, 1), "17");  // frame
  const char* items[] = {"Search in logdata", "Profile print", "Choose shift", "Logdata backup",
                         "Show diskstatus"};
  // 17 columns are read, the length of the longest text, "Search in logdata". Shorter items are
  // cut to their own length, so the blanks after them are not checked.
  for (int i = 0; i < 5; ++i)
    EXPECT_EQ(RowText(7 + i, 40, 17).substr(0, strlen(items[i])), items[i]);
  EXPECT_EQ(BarRow(), 7);
  // The select character has its own colour and need not be the first letter. In "Choose shift"
  // the 'C' is at column 40 and the 'h' at 41; in "Show diskstatus" the 'd' is five places in, at
  // 45.
  EXPECT_EQ(RowAttrs(8, 40, 1), "1E");   // select character 'P'
  EXPECT_EQ(RowAttrs(8, 41, 1), "1B");   // item text
  EXPECT_EQ(RowAttrs(9, 41, 1), "1E");   // "Choose shift": 'h'
  EXPECT_EQ(RowAttrs(11, 45, 1), "1E");  // "Show diskstatus": 'd'
}

// Each item by its place and by its select character opens its unit; leaving it comes back
// to the menu, where Esc ends the program: the unit ran once.
struct ItemCase {
  // Becomes the last part of the test's name, so it must be unique and hold no blanks or
  // punctuation.
  const char* name;
  // Keys counted from the first item, where the bar stands at start: Down*3 takes it from row 7 to
  // row 10.
  const char* byArrows;
  const char* bySelect;
  const char* shows;
  // Keys that lead from the open unit back to the menu, without the Esc that then ends the
  // program.
  const char* leave;
};
const ItemCase kItems[] = {
    {"Search", "Enter", "s", "Search in logdata", "Esc"},
    {"ProfilePrint", "Down Enter", "p", "Profile print", "Esc"},
    {"Shifts", "Down*2 Enter", "h", "Shift", "Esc"},
    {"Backup", "Down*3 Enter", "l", "Backup to drive", "Enter Esc"},
    {"DiskStatus", "Down*4 Enter", "d", "Disk status", "Enter"},
};
// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the fixture's own.
class ServiceItemTest : public ServiceMainTest, public ::testing::WithParamInterface<ItemCase> {};

TEST_P(ServiceItemTest, EachItemRunsItsUnitOnceAndReturnsToTheMenu) {
  const ItemCase& c = GetParam();
  // Two runs for each way in: the first stops inside the unit to look at its screen, the second
  // starts over, leaves the unit and ends the program.
  for (const char* open : {c.byArrows, c.bySelect}) {
    ASSERT_EQ(RunService(open), kWaiting) << open;
    EXPECT_TRUE(ScreenContains(c.shows)) << open << "\n" << testsupport::ScreenDump();
    // The script has just enough keys for one pass, as in "Down*3 Enter Enter Esc Esc" for the
    // backup. Were the unit to open again, the last Esc would be spent there and the result would
    // be kWaiting.
    EXPECT_EQ(RunService(std::string(open) + " " + c.leave + " Esc"), kEnded)
        << open << "\n"
        << testsupport::ScreenDump();
  }
}
INSTANTIATE_TEST_SUITE_P(Items, ServiceItemTest, ::testing::ValuesIn(kItems),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServiceMainTest, TheSpanishSharedBMovesTheBarBetweenItsTwoItemsWithoutChoosing) {
  // RunService saves the variant before its restart and sets it again after, so this one
  // assignment holds for the three runs below.
  services::ProgramVariant = services::Variant::Spanish;
  // Rows 7 and 10 share the letter. The first B moves the bar from 7 to 10, the second goes round
  // to 7 again, and it takes Enter to open the item.
  ASSERT_EQ(RunService("B"), kWaiting);
  EXPECT_EQ(RowText(10, 40, 14), "Backup hist.  ");
  EXPECT_EQ(BarRow(), 10);
  ASSERT_EQ(RunService("B B"), kWaiting);
  EXPECT_EQ(BarRow(), 7);
  ASSERT_EQ(RunService("B B Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains("Buscar en historico"));
}

TEST_F(ServiceMainTest, F1InTheMenuShowsTopic1) {
  ASSERT_EQ(RunService("Down F1"), kWaiting);
  EXPECT_TRUE(ScreenContains("How help works")) << testsupport::ScreenDump();
  // The first Esc closes the help and the second ends the program from the menu.
  EXPECT_EQ(RunService("Down F1 Esc Esc"), kEnded);
}

TEST_F(ServiceMainTest, StartedAloneTheProgramFramesRows2To25AndEndsWithAttribute07) {
  // Without a command-line word the program draws its own screen, in rows 2 to 25, and leaves row
  // 1 blank.
  args.clear();
  ASSERT_EQ(RunService(""), kWaiting);
  EXPECT_EQ(RowBytes(2, 1, 1), "\xD5");
  EXPECT_EQ(RowBytes(25, 80, 1), "\xBE");
  EXPECT_TRUE(RowText(2).find(" Standalone Trovaldinger ") != std::string::npos);
  EXPECT_EQ(RowAttrs(2, 1, 1), "4F");
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  ASSERT_EQ(RunService("Esc"), kEnded);
  EXPECT_EQ(platform::kit::TextAttr, 0x07);
  EXPECT_EQ(platform::kit::CursorShape(), 0x0607);
  // Disposed without putting back what it covered: the frame stays on the screen.
  EXPECT_EQ(RowBytes(2, 1, 1), "\xD5");
}

TEST_F(ServiceMainTest, AnyCommandLineWordDrawsTheMenuOverTheCallersScreen) {
  for (const char* word : {"FRATAV", "X", "/S"}) {
    args = {word};
    // The text is written in the callback because RunService restarts the PC first; it has to be
    // on the new screen before the program draws over it.
    ASSERT_EQ(RunService("", [] { platform::kit::FastWrite("caller", 2, 1, 0x2F); }), kWaiting);
    EXPECT_EQ(RowText(2, 1, 6), "caller") << word;
    // RowText gives the character as Unicode and RowBytes as its code page byte: U+2554 here is
    // the corner checked as C9 in the first test.
    EXPECT_EQ(RowText(6, 38, 1), "\u2554") << word;
    // Both settings differ from the 07 and 0607 that a run without a word ends with, so a program
    // that reset them here would be noticed.
    const int code = RunService("Esc", [] {
      platform::kit::TextAttr = 0x2F;
      platform::kit::BlockCursor();
    });
    EXPECT_EQ(code, kEnded) << word;
    EXPECT_EQ(platform::kit::TextAttr, 0x2F) << word;
    EXPECT_NE(platform::kit::CursorShape(), 0x0607) << word;
    // The menu is erased: the screen beneath it is back.
    EXPECT_EQ(RowText(6, 38, 21), std::string(21, ' ')) << word;
  }
}

TEST_F(ServiceMainTest, CtrlTShowsTheOverviewUntilAKeyAndRunsNoItem) {
  {
    // The inner block ends this object's life before the program runs. The file made here stays in
    // the working directory through the restart in RunService.
    platform::dos::QuietIO quiet;
    Restart();
    platform::dos::File f;
    platform::dos::Assign(f, "TROVALD.EXE");
    platform::dos::Rewrite(f, 1);
    platform::DateTime t;
    // 5 March 1994 is shown as "5/3:1994", day first and without leading zeros.
    t.year = 1994, t.month = 3, t.day = 5, t.hour = 10;
    platform::dos::SetFTime(f, platform::dos::PackTime(t));
    platform::dos::Close(f);
  }
  ASSERT_EQ(RunService("Ctrl-T"), kWaiting);
  EXPECT_TRUE(RowText(1).find(" TRV Service Test Oversigt ") != std::string::npos);
  EXPECT_EQ(RowAttrs(1, 1, 1), "4F");
  EXPECT_EQ(RowText(3, 2, 30), " Trovaldinger version nr  1.00");
  EXPECT_EQ(RowText(4, 2, 22), " Filedate    5/3:1994 ");
  // Read after the run has stopped, with no restart between, so that the figures are those of the
  // PC whose screen is checked. The fragmented figure is the difference: 1000 free with a largest
  // block of 900 gives 100.
  const long free = platform::MemAvail(), largest = platform::MaxAvail();
  EXPECT_EQ(RowText(6, 2, 65),
            "Sum of all free blocks in the heap :                   " + platform::IntStr(free, 10));
  EXPECT_EQ(RowText(7, 2, 65), "Size of the largest contiguous free block in the heap :" +
                                   platform::IntStr(largest, 10));
  EXPECT_EQ(RowText(9, 2, 65), "Sum of all fragmentet block in the heap :              " +
                                   platform::IntStr(free - largest, 10));
  // No disk status has run on this PC, so the count is still 0.
  EXPECT_EQ(RowText(11, 2, 23), "Filer Paa harddisk : 0 ");
  EXPECT_EQ(RowText(13, 2, 53), "Overlay Getbuf :                           " +
                                    platform::IntStr(platform::OvrGetBuf(), 10));
  // A key closes it and the menu waits again; no item ran.
  ASSERT_EQ(RunService("Ctrl-T x Esc"), kEnded);
  EXPECT_FALSE(ScreenContains("Search in logdata "));
}

TEST_F(ServiceMainTest, TheOverviewCountsTheFilesOnlyAfterTheDiskStatus) {
  ASSERT_EQ(RunService("d Enter Ctrl-T"), kWaiting);
  // The working directory: the help files, the start files and the shift file written back.
  int files = 0;
  // Goes into the subdirectories too, but a directory itself adds 0 because only regular files
  // count.
  for (const auto& e : std::filesystem::recursive_directory_iterator(workDir()))
    files += e.is_regular_file();
  EXPECT_EQ(RowText(11, 2, 23), "Filer Paa harddisk : " + std::to_string(files) + " ");
}

TEST_F(ServiceMainTest, WithoutTheCollectorsProgramFileTheDateLineSaysNotFound) {
  ASSERT_EQ(RunService("Ctrl-T"), kWaiting);
  EXPECT_EQ(RowText(4, 2, 23), " Filedate    not found ");
}

TEST_F(ServiceMainTest, EveryMissingStartFileGivesItsMessageAndTheProgramGoesOn) {
  // The shift file is written back after its message, so every run starts without them.
  auto removeAll = [this] {
    // Removing a file that is already gone is no error, so this may be called again whatever the
    // last run wrote back.
    for (const char* name :
         {"SKIFTEH.DAT", "CONFIG.DAT", "DBINDS.DAT", "SIDECONF.DAT", "STREGK.DAT", "TROVAL.DAT"})
      std::filesystem::remove(workDir() / name);
  };
  removeAll();
  // Each message waits for a key. Four Enters pass the first four, and the script runs out at the
  // fifth with all five still on the screen.
  ASSERT_EQ(RunService("Enter*4"), kWaiting);
  const char* messages[] = {
      "Skiftehold ikke laest", "konfig data ikke laest", "Profil indstilling ikke laest",
      "Side 1 konfigurerings data ikke laest", "Stregkode Tekster data ikke laest"};
  int lastRow = 0;
  for (const char* m : messages) {
    int row = 0, column = 0;
    ASSERT_TRUE(testsupport::FindText(m, row, column)) << m << "\n" << testsupport::ScreenDump();
    // Each message must stand below the one before, which checks the order in which the files are
    // read as well as the texts.
    EXPECT_GT(row, lastRow) << m;
    lastRow = row;
  }
  removeAll();
  EXPECT_EQ(RunService("Enter*5 Esc"), kEnded) << testsupport::ScreenDump();
  // The parameter file is not read at start: its message only comes with the search.
  EXPECT_FALSE(ScreenContains("TROVAL.DAT"));
  removeAll();
  ASSERT_EQ(RunService("Enter*5 s"), kWaiting);
  EXPECT_TRUE(ScreenContains("trovald parametre ikke laest / er slettet (TROVAL.DAT)"));
}

TEST_F(ServiceMainTest, WithoutTheHelpFileTheProgramEndsWithExitCode1) {
  std::filesystem::remove(workDir() / "ZOVOVOV.IRI");
  // A halt returns its own exit code. kEnded and kWaiting are negative, so 1 cannot be confused
  // with them.
  EXPECT_EQ(RunService("Esc"), 1);
  EXPECT_TRUE(ScreenContains("Help file TAVRIS.HLP not found"));
}

TEST_F(ServiceMainTest, TheParameterFileComesBackAsItWasRead) {
  // From 01:00 to 23:00, 1 to 8 March 2026, mould 17, shift 2, errors only, special field 5,
  // Excel file, name "AB*", columns 1, 2, 5, 40, and the viewer's bytes kept.
  const std::string fixture =
      Hex("10 0E 00 00  70 43 01 00  00 B4 07 B4  11 00  02  01  05 00  03"
          "03 41 42 2A 58 59 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
          "07  84 00 00 00 00 20  01 02 05 28 00 00 AA BB");
  // Numbers are stored low byte first: 10 0E 00 00 is 3600 seconds, 01:00, and 70 43 01 00 is
  // 82800, 23:00. The name has length 3, so the 58 59 after "AB*" are leftovers that must also
  // come back unchanged.
  ASSERT_EQ(fixture.size(), 59u);
  WriteFile("TROVAL.DAT", fixture);
  ASSERT_EQ(RunService("s"), kWaiting);
  EXPECT_EQ(tools::ServiceParameters.MouldNo, 17);
  // Spare18 holds the output target, byte 18 of the file.
  EXPECT_EQ(tools::ServiceParameters.Spare18, tools::kTargetExcel);
  EXPECT_TRUE(ScreenContains("Excel file"));
  // The last two of the six column places are 0, meaning none, and are not listed.
  EXPECT_TRUE(ScreenContains("Columns: 1 Date; 2 Time; 5 Mould name; 40 Weight;"));
  ASSERT_EQ(RunService("s Esc Esc"), kEnded);
  EXPECT_EQ(ReadFile("TROVAL.DAT"), fixture);
}

TEST_F(ServiceMainTest, TheErrorTextsAreTheNumberedLinesOfErrText) {
  const std::string long90(90, 'L');
  WriteFile("ERRTEXT.DAT",
            "3    Pump off\r\n"
            "7\r\n"  // its number alone
            "8    \r\n"
            " 9   a blank before the number\r\n"
            "0    zero\r\n"
            "401  beyond the table\r\n"
            "x    no number\r\n"
            "12   " +
                long90 + "\r\n");
  ASSERT_TRUE(tools::LoadErrorTextTable());
  struct Line {
    uint16_t number;
    std::string text;
  };
  for (const Line& l : {Line{3, "Pump off"}, Line{7, ""}, Line{8, ""}, Line{9, ""}, Line{0, ""},
                        Line{400, ""}, Line{12, long90.substr(0, 80)}})
    EXPECT_EQ(help::TextItem(l.number), l.text) << l.number;
}

TEST(ServiceTables, TheConstantTablesHoldTheirBytes) {
  // Four records of 20 bytes: six of their own, then the 14 of BootFields. Indexing starts at 1,
  // so the [2] used below is the second record.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&tools::FloppyFormatTable), 80),
            Hex("02 09 27 02 07 FD  02 01 00 02 70 00 D0 02 FD 02 00 09 00 02"
                "02 0F 4F 07 0E F9  01 01 00 02 E0 00 60 09 F9 07 00 0F 00 02"
                "02 09 4F 03 07 F9  02 01 00 02 70 00 A0 05 F9 03 00 09 00 02"
                "02 12 4F 09 0E F0  01 01 00 02 E0 00 40 0B F0 09 00 12 00 02"));
  const std::string boot(reinterpret_cast<const char*>(tools::BootSectorTemplate), 512);
  EXPECT_EQ(boot.substr(0, 30), Hex("EB 34 90  4D 53 44 4F 53 33 2E 33  00 02 01 01 00 02 E0 00"
                                    "60 09 F9 07 00 0F 00 02 00 00 00"));
  // Bytes 0Dh..1Ah are those of the 1.2 MB record.
  EXPECT_EQ(boot.substr(0x0D, 14),
            std::string(reinterpret_cast<const char*>(tools::FloppyFormatTable[2].BootFields), 14));
  EXPECT_EQ(boot.substr(30), std::string(482, '\0'));
  EXPECT_EQ(tools::kServiceLongConstants[0], 3725);
  EXPECT_EQ(tools::kServiceLongConstants[1], 3725);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(tools::kMonitorFrame), 6),
            Hex("CB C8 CB BC CD BA"));
}

TEST(ServiceTables, TheChoiceTextsOfBothVariants) {
  EXPECT_EQ(tools::SearchShiftNames()[0].str(), "All        ");
  EXPECT_EQ(tools::SearchFilterNames()[3].str(), "Error/Warning only");
  EXPECT_EQ(tools::OutputTargetNames()[5].str(), "Quatro fil");
  // The functions look at the variant when they are called, so the same calls now give the Spanish
  // texts without a restart.
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_EQ(tools::SearchShiftNames()[4].str(), "Turno 4");
  EXPECT_EQ(tools::SearchFilterNames()[3].str(), "Solo Error/Alarmas");
  EXPECT_EQ(tools::OutputTargetNames()[2].str(), "Conf.  Impres");
  // The variant is global and RunService carries it into new runs, so Spanish left here would
  // reach later tests in the same process.
  services::ProgramVariant = services::Variant::English;
}

}  // namespace
