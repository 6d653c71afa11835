// The process screen: the fixed layout of both variants cell by cell against stored dumps
// (tests/cycle/data), the labels that follow the configuration, and the small writers of
// the clock, the date, the status line, the key legend and the barcode line.
#include "cycle/process_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "cycle/cycle_variables.h"
#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using testsupport::RowAttrs;
using testsupport::RowText;

// Finds the dump beside this source file through __FILE__, so the working directory does not
// matter but the source tree must still be at the path it was compiled from. Binary mode keeps the
// line ends as stored. A file that cannot be opened gives an empty string, which shows up as a
// failed comparison and not as an error of its own.
std::string DataFile(const std::string& name) {
  std::ifstream f(std::filesystem::path(__FILE__).parent_path() / "data" / name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// The dumps join the 25 rows with line ends; the stored files end each row with one.
std::string Lines(const std::string& dump) {
  return dump + "\n";
}

// The fixture writes the configuration record by raw offset, so the tests hold only as long as the
// record's in-memory layout matches these offsets. A changed or padded member shifts what the
// bytes mean without a compile error.
class ProcessScreenTest : public testsupport::PcTest {
 protected:
  // The configuration as "Config.dat" holds it, set by byte offset.
  static void ConfigByte(int offset, uint8_t value) {
    // No range check: the offset must lie inside the record, or the write lands in whatever
    // follows it.
    reinterpret_cast<uint8_t*>(&services::ConfigRecord)[offset] = value;
  }
  // Writes a length-prefixed string: "Iso" at offset 21 puts 3 in byte 21 and the letters in 22 to
  // 24. Bytes behind the text keep their old values, and the caller must keep the text within its
  // field, since a longer one runs into the next.
  static void ConfigText(int offset, const std::string& text) {
    ConfigByte(offset, static_cast<uint8_t>(text.size()));
    std::memcpy(reinterpret_cast<uint8_t*>(&services::ConfigRecord) + offset + 1, text.data(),
                text.size());
  }
  // The configuration of the stored dumps: every label switched on, components 3 and 5
  // without flow measuring.
  static void FullConfiguration() {
    const char* names[6] = {"Polyol", "Iso", "Colour", "Polyol-2", "", "Iso-2"};
    const uint8_t flow[6] = {1, 1, 0, 1, 0, 1};
    for (int k = 1; k <= 6; ++k) {
      // Each component takes 21 bytes, the name in the first nine: component 3 starts at 42 and
      // has its flow byte at 51. "Polyol-2" with its length byte fills the name field exactly. The
      // sixth component ends at 125, just before the switches that start at 126.
      ConfigText(21 * (k - 1), names[k - 1]);
      ConfigByte(21 * (k - 1) + 9, flow[k - 1]);
      ConfigByte(21 * (k - 1) + 10, 1);  // pressure and temperature measured: no label
      ConfigByte(21 * (k - 1) + 11, 1);
    }
    for (int offset : {126, 127, 128, 202, 203, 204, 205}) ConfigByte(offset, 1);
    ConfigText(132, "Line 3 - moulding");
    ConfigText(236, "Special no.");
  }
};

TEST_F(ProcessScreenTest, DrawsTheLayoutOfEachVariantCellByCell) {
  for (auto [variant, name] :
       {std::pair{services::Variant::English, "en"}, std::pair{services::Variant::Spanish, "es"}}) {
    Restart();
    services::ProgramVariant = variant;
    FullConfiguration();
    // Whatever was on the screen before goes.
    platform::kit::FastWrite("start-up line", 24, 1, 0x07);
    DrawProcessScreen();
    // Characters and attributes are compared separately, so a failure tells a wrong text from a
    // wrong colour.
    EXPECT_EQ(Lines(testsupport::ScreenDump()),
              DataFile(std::string("process_screen_") + name + ".txt"))
        << name;
    EXPECT_EQ(Lines(testsupport::AttrDump()),
              DataFile(std::string("process_screen_") + name + ".attr"))
        << name;
  }
}

TEST_F(ProcessScreenTest, OptionalLabelsFollowTheirConfigurationBytes) {
  struct Case {
    uint8_t multiShot, robot, temperature1, temperature2, special;
    std::string row4;
    const char* row6;
    const char* row7;
    const char* row9;
  };
  // Row 4 from column 23: no preset label at 49; the shot label at 65 with multi-shot moulds.
  const std::string kNoMultiShot = "Mould shot" + std::string(44, ' ');
  // Ten characters and 32 blanks put "Shot" at column 23 + 42 = 65. Both strings are 54 characters
  // long, the width read back from row 4.
  const std::string kMultiShot = "Mould shot" + std::string(32, ' ') + "Shot   of   ";
  const Case cases[] = {
      {0, 0, 0, 0, 0, kNoMultiShot, "", "", ""},
      {1, 1, 1, 0, 0, kMultiShot, "Robot number", "", "Mould 1             °C"},
      {0, 0, 0, 1, 1, kNoMultiShot, "", "Special no.", "Mould        2      °C"},
  };
  for (const Case& c : cases) {
    Restart();
    FullConfiguration();
    // FullConfiguration switched these two labels on; they are cleared here so that row 4 holds
    // only what the multi-shot byte decides.
    ConfigByte(126, 0);
    ConfigByte(128, 0);
    ConfigByte(127, c.multiShot);
    ConfigByte(202, c.robot);
    ConfigByte(203, c.temperature1);
    ConfigByte(204, c.temperature2);
    ConfigByte(205, c.special);
    DrawProcessScreen();
    // For an all-blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is
    // the empty string the table expects.
    auto trimmed = [](std::string s) { return s.substr(0, s.find_last_not_of(' ') + 1); };
    // Row 4 from column 2 without the total-shot and preset labels.
    EXPECT_EQ(RowText(4, 2, 10), std::string(10, ' '));
    EXPECT_EQ(RowText(4, 23, 54), c.row4);
    EXPECT_EQ(trimmed(RowText(6, 57, 23)), c.row6);
    EXPECT_EQ(trimmed(RowText(7, 57, 23)), c.row7);
    EXPECT_EQ(trimmed(RowText(9, 57, 23)), c.row9);
    // Row 10 repeats the mould temperature label of row 9 in every case, including none at all.
    EXPECT_EQ(RowText(10, 57, 23), RowText(9, 57, 23));
  }
}

TEST_F(ProcessScreenTest, TitleIsCentredOnTheFortiethColumn) {
  struct Case {
    std::string title;
    int column;
  };
  // The expected column is 40 less half the length, rounded down: 40 - 0 for one character, 40 - 1
  // for two, 40 - 20 for forty.
  const Case cases[] = {{"", 0}, {"A", 40}, {"AB", 39}, {std::string(40, 'T'), 20}};
  for (const Case& c : cases) {
    Restart();
    ConfigText(132, c.title);
    DrawProcessScreen();
    std::string row = RowText(1);
    EXPECT_EQ(row.substr(0, 5), "Time:");
    EXPECT_EQ(row.substr(64, 5), "Date:");
    if (c.title.empty()) {
      // Columns 6 to 64 include the clock's field, so this also shows that drawing the layout
      // writes no time.
      EXPECT_EQ(row.substr(5, 59), std::string(59, ' '));
      continue;
    }
    EXPECT_EQ(row.substr(c.column - 1, c.title.size()), c.title);
    EXPECT_EQ(RowAttrs(1, c.column, 1), "2F");
    EXPECT_EQ(RowText(1, c.column - 1, 1), " ");
  }
}

TEST_F(ProcessScreenTest, KeyLegendShowsTheLogAndPlcPageKeysAsConfigured) {
  struct Case {
    services::Variant variant;
    uint8_t flag, controlLog, plcPage;
    const char* line1;
    const char* line2;
  };
  const std::string blanks(15, ' ');
  // The <F4> entry stands 18 characters into the second line whether or not the log entry precedes
  // it. Only flag 1 shows the legend; 0 and 2 must leave it blank.
  const Case cases[] = {
      {services::Variant::English, 1, 1, 0, "<ESC>    = Menu   <F3>  = Errorbuffer",
       "<CTRL L> = Log "},
      {services::Variant::English, 1, 0, 1, "<ESC>    = Menu   <F3>  = Errorbuffer",
       "                  <F4>  = PLC Displays"},
      // Any value but 0 names the page; whether F4 opens it is the dispatcher's test.
      {services::Variant::English, 1, 1, 2, "<ESC>    = Menu   <F3>  = Errorbuffer",
       "<CTRL L> = Log    <F4>  = PLC Displays"},
      {services::Variant::Spanish, 1, 1, 1, "<ESC>    = Menu   <F3>  = Buffer alar",
       "<CTRL L> = Hist   <F4>  = Pantalla PLC"},
      {services::Variant::English, 0, 1, 1, "", ""},
      {services::Variant::English, 2, 1, 1, "", ""},
  };
  for (const Case& c : cases) {
    Restart();
    services::ProgramVariant = c.variant;
    ConfigByte(209, c.controlLog);
    ConfigByte(225, c.plcPage);
    // The filler makes both errors visible: an x left inside columns 40 to 79 was not erased, and
    // one missing at 39 or 80 was overwritten.
    platform::kit::FastWrite(std::string(80, 'x'), 24, 1, 0x07);
    platform::kit::FastWrite(std::string(80, 'x'), 25, 1, 0x07);
    ShowKeyHelp(c.flag);
    for (auto [row, line] : {std::pair{24, c.line1}, std::pair{25, c.line2}}) {
      std::string expected = line;
      expected.resize(40, ' ');
      EXPECT_EQ(RowText(row, 40, 40), expected) << int(c.flag) << " row " << row;
      EXPECT_EQ(RowAttrs(row, 40, 1), "0A");
      EXPECT_EQ(RowAttrs(row, 79, 1), "0A");
      // Column 39 (the status line) and column 80 are not touched.
      EXPECT_EQ(RowText(row, 39, 1), "x");
      EXPECT_EQ(RowText(row, 80, 1), "x");
    }
  }
}

TEST_F(ProcessScreenTest, StatusTextIsPaddedToItsFieldOrWrittenWhole) {
  platform::kit::FastWrite(std::string(80, 'x'), 25, 1, 0x07);
  ShowStatusText("hidden");  // status line disabled: nothing changes
  EXPECT_EQ(RowText(25), std::string(80, 'x'));

  ConfigByte(208, 1);
  ShowStatusText("Waiting for strobe");
  // The field is 39 columns wide: 18 characters of text and 21 blanks, with column 40 left to the
  // key legend.
  EXPECT_EQ(RowText(25, 1, 40), "Waiting for strobe" + std::string(21, ' ') + "x");
  EXPECT_EQ(RowAttrs(25, 39, 2), "0A 07");
  const std::string longText(45, 's');
  // A text longer than the field is not cut: 45 characters run on over the legend's first six
  // columns.
  ShowStatusText(longText);
  EXPECT_EQ(RowText(25, 1, 46), longText + "x");
}

TEST_F(ProcessScreenTest, BarcodeLineShowsTheSelectedTextsAndSkipsIndicesAbove20) {
  for (int list = 1; list <= 4; ++list)
    for (int i = 0; i <= 20; ++i)
      services::BarcodeTextTable[list][i] = "L" + std::to_string(list) + "T" + std::to_string(i);
  DrawProcessScreen();
  // Index 25 drops list 2 without leaving a gap, while index 0 is an ordinary entry and is shown.
  BarcodeIndices[1] = 3;
  BarcodeIndices[2] = 25;
  BarcodeIndices[3] = 0;
  BarcodeIndices[4] = 7;
  ShowBarcodeTexts();
  const std::string line = "L1T3 L3T0 L4T7";
  EXPECT_EQ(RowText(2), line + std::string(80 - line.size(), ' '));
  // The 14 characters of the line, its inner blanks included, are 0C; from column 15 on the row is
  // 0F.
  EXPECT_EQ(RowAttrs(2, 1, 15), "0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0C 0F");
  EXPECT_EQ(RowAttrs(2, 80, 1), "0F");

  // With every index above 20 the frame's top line stays erased.
  BarcodeIndices.Fill(21);
  ShowBarcodeTexts();
  EXPECT_EQ(RowText(2), std::string(80, ' '));
  EXPECT_EQ(RowAttrs(2, 1, 1), "0F");
}

TEST_F(ProcessScreenTest, ActualShotFieldsAreBlankedAndTheTotalsOnlyAtShotOne) {
  for (int shot : {1, 2, 3}) {
    for (int row : {7, 10}) platform::kit::FastWrite(std::string(80, '9'), row, 1, 0x07);
    CurrentShot = static_cast<uint8_t>(shot);
    ClearActualShotFields();
    for (int row : {7, 10}) {
      // Seven cells, columns 18 to 24, are blanked; the nines on either side prove the field's
      // edges.
      EXPECT_EQ(RowText(row, 17, 9), "9       9") << shot;
      EXPECT_EQ(RowAttrs(row, 18, 1), "0D");
      // The totals in columns 44 to 50 are cleared at shot 1 only, so later shots of the cycle
      // keep them.
      EXPECT_EQ(RowText(row, 43, 9), shot == 1 ? "9       9" : "999999999") << shot;
    }
  }
}

TEST_F(ProcessScreenTest, ClockAndDateInTheirPictures) {
  Restart({{"START", "2026-03-05 07:08:09"}});
  ShowClock();
  ShowDate();
  EXPECT_EQ(RowText(1, 6, 8), "07:08:09");
  EXPECT_EQ(RowText(1, 70, 10), "05/03/2026");
  EXPECT_EQ(RowAttrs(1, 6, 1), "0E");
  EXPECT_EQ(RowAttrs(1, 79, 1), "0E");
  // The clock counts nanoseconds, so this is 61 seconds: enough to carry from 07:08:09 into the
  // next minute.
  Pc().clock.Advance(61 * platform::kNsPerMs * 1000);
  ShowClock();
  EXPECT_EQ(RowText(1, 6, 8), "07:09:10");
}

TEST_F(ProcessScreenTest, VerticalDividerAndEscapeKeys) {
  // The arguments are height, column, first row and attribute: five cells from row 3 end at row 7,
  // with the end pieces counted in the height.
  DrawVerticalDivider(5, 10, 3, 0x0E);
  EXPECT_EQ(RowText(3, 10, 1) + RowText(4, 10, 1) + RowText(6, 10, 1) + RowText(7, 10, 1), "╤││╧");
  EXPECT_EQ(RowText(8, 10, 1), " ");
  EXPECT_EQ(RowAttrs(7, 10, 1), "0E");
  DrawVerticalDivider(2, 20, 3, 0x0F);
  EXPECT_EQ(RowText(3, 20, 1) + RowText(4, 20, 1) + RowText(5, 20, 1), "╤╧ ");
  // Below two cells there is no divider: nothing is written, not even above the start.
  std::string before = platform::ScreenText(*Pc().screen);
  DrawVerticalDivider(1, 30, 5, 0x0F);
  DrawVerticalDivider(0, 31, 5, 0x0F);
  EXPECT_EQ(platform::ScreenText(*Pc().screen), before);

  // Zero and negative counts must queue nothing.
  StuffEscapeKeys(0);
  StuffEscapeKeys(-3);
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
  StuffEscapeKeys(3);
  // Each key is a BIOS key word, scan code 01 in the high byte and ASCII 1B in the low one.
  EXPECT_EQ(Pc().keyboard->Waiting(), (std::deque<uint16_t>{0x011B, 0x011B, 0x011B}));
}

}  // namespace
