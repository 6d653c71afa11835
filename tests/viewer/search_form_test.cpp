// The search form: "NormalP.dat" kept byte for byte through a run and through Alt+D; the
// missing and short criteria files; the stepping of the choices; the form on the screen in
// both variants, its refusals, blank dates and times, the shift editor on F8 and the files
// written when the editor and the form are left.
#include "viewer/search_form.h"

#include <gtest/gtest.h>

#include "platform/pascal/cp437.h"
#include "tests/viewer/viewer_fixture.h"

namespace {

using testsupport::RowText;
using viewertest::Hex;

class SearchFormTest : public viewertest::ViewerTest {};

// Criteria with non-zero spare bytes and a name tail: 08:00 to 16:00 from 2 January 1995 to
// 2 March 2026, mould 7, shift 2, errors only, special field 300, spare byte 55h, name "ABC"
// over the tail "XYZ", Comp 1 Percent, 10.0 %, spare bytes 1..8.
const std::string kCriteria =
    Hex("80 70 00 00  00 E1 00 00  8B 87  01 B4  07 00  02  01  2C 01  55"
        "03 41 42 43 58 59 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
        "05  84 00 00 00 00 20  01 02 03 04 05 06 07 08");

TEST_F(SearchFormTest, CriteriaFileIsWrittenBackAsReadAndAltDKeepsTheTails) {
  WriteStartFiles();
  WriteFile("NORMALP.DAT", kCriteria);
  EXPECT_TRUE(RunViewer("Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), kCriteria);
  EXPECT_TRUE(RunViewer("Alt-D Esc"));
  // Times and From date 0, To date today, no mould, shift, class or special field, spare byte
  // 0, name "*" over the old tail, shot weight, 10.0 %; the last eight bytes as they were.
  EXPECT_EQ(ReadFile("NORMALP.DAT"),
            Hex("00 00 00 00  00 00 00 00  00 00  01 B4  00 00  00  00  00 00  00"
                "01 2A 42 43 58 59 5A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
                "00  84 00 00 00 00 20  01 02 03 04 05 06 07 08"));
}

TEST_F(SearchFormTest, AltDShowsTheDefaultsAtOnce) {
  WriteStartFiles();
  WriteFile("NORMALP.DAT", kCriteria);
  EXPECT_FALSE(RunViewer("Alt-D"));
  EXPECT_EQ(RowText(5, 20, 10), "01/01-1900");
  EXPECT_EQ(RowText(5, 55, 10), "02/03-2026");
  EXPECT_EQ(RowText(12, 20, 1), "*");
  EXPECT_EQ(RowText(13, 20, 10), "Shotweight");
  EXPECT_EQ(RowText(17, 20, 7), "  10.00");
}

TEST_F(SearchFormTest, AMissingOrShortCriteriaFileGivesZeroCriteriaAfterTheMessage) {
  struct Case {
    const char* name;
    int bytes;  // -1: no file
  };
  for (const Case& c : {Case{"missing", -1}, Case{"58 bytes", 58}}) {
    SCOPED_TRACE(c.name);
    WriteStartFiles();
    std::filesystem::remove(workDir() / "NORMALP.DAT");
    if (c.bytes >= 0) WriteFile("NORMALP.DAT", kCriteria.substr(0, std::size_t(c.bytes)));
    EXPECT_FALSE(RunViewer(""));  // waits for Enter
    EXPECT_TRUE(
        testsupport::ScreenContains("Normal parametre ikke laest / er slettet (NORMALP.DAT)"));
    EXPECT_FALSE(RunViewer("Enter"));
    EXPECT_EQ(RowText(5, 20, 10), "01/01-1900");
    EXPECT_EQ(RowText(5, 55, 10), "01/01-1900");
    EXPECT_TRUE(RunViewer("Enter Esc"));
    EXPECT_EQ(ReadFile("NORMALP.DAT"), std::string(59, '\0'));
  }
  // A longer file gives its first record.
  WriteFile("NORMALP.DAT", kCriteria + "\x7F");
  EXPECT_TRUE(RunViewer("Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), kCriteria);
}

TEST_F(SearchFormTest, ChoicesStepRoundTheirTables) {
  struct Case {
    uint16_t field;
    uint8_t value;
    int16_t delta;
    uint8_t stepped;
    const char* text;
  };
  const Case cases[] = {
      {5, 4, 1, 0, "All        "},
      {5, 0, -1, 4, "Shift 4"},
      {5, 2, 0, 2, "Shift 2"},
      {6, 3, 1, 0, "All    "},
      {6, 0, -1, 3, "Error/Warning onl"},
      {6, 1, 1, 2, "Warning only"},
      {9, 25, 1, 0, "Shotweight"},
      {9, 0, -1, 25, "Comp 6 Percent"},
      {9, 4, 1, 5, "Comp 1 Percent"},
      // A value beyond the table (a damaged file) names nothing and steps into it.
      {5, 9, 0, 9, ""},
      {5, 9, 1, 0, "All        "},
      {5, 9, -1, 4, "Shift 4"},
      {9, 200, -1, 25, "Comp 6 Percent"},
      {7, 3, 1, 3, ""},
  };
  for (const Case& c : cases) {
    uint8_t value = c.value;
    std::string text = "old";
    viewer::StepChoice(value, c.field, c.delta, text);
    EXPECT_EQ(value, c.stepped) << c.field << " " << int(c.value) << " " << c.delta;
    EXPECT_EQ(text, c.text) << c.field << " " << int(c.value) << " " << c.delta;
  }
  services::ProgramVariant = services::Variant::Spanish;
  uint8_t value = 0;
  std::string text;
  viewer::StepChoice(value, 6, -1, text);
  EXPECT_EQ(text, "Solo Error/Alarma");
}

TEST_F(SearchFormTest, PromptsFieldsAndTextsStandAtTheirPlacesInBothVariants) {
  struct Place {
    int row, column;
    const char* english;
    const char* spanish;
  };
  const Place places[] = {
      {1, 26, "Standard distibution", "Distribucion estand."},
      {3, 30, "Search range", "Rango busque"},
      {8, 28, "Search criteria", "Criterio busque"},
      {15, 31, " Scaling ", " Escala  "},
      {19, 8, " <F9> Start standard distibution", " <F9> Comienzo distribucion Std "},
      {19, 45, " <F8> Shifts ", " <F8> Turnos "},
      {5, 5, "From date", "Desde dia"},
      {5, 40, "To date", "A Dia  "},
      {6, 5, "From Time", "Desde Hor"},
      {6, 40, "To time", "A Hora "},
      {10, 5, "Mould No", "Nº Molde"},
      {10, 40, "Shift", "Turno"},
      {11, 5, "Display shot", "Pant. colada"},
      {11, 40, "Order no", "Order no"},
      {12, 5, "Mould name", "Nomb.Molde"},
      {13, 5, "Component", "Component"},
      {17, 5, "Deviation", "Desviaci."},
      {5, 20, "01/01-1900", "01/01-1900"},
      {5, 55, "02/03-2026", "02/03-2026"},
      {6, 20, "00:00", "00:00"},
      {10, 20, "   0", "   0"},
      {10, 55, "All        ", "Todos      "},
      {11, 20, "All    ", "Todos  "},
      {11, 55, "    0", "    0"},
      {13, 20, "Shotweight", "Peso col. "},
      {17, 20, "  10.00", "  10.00"},
  };
  WriteStartFiles();
  for (bool spanish : {false, true}) {
    services::ProgramVariant = spanish ? services::Variant::Spanish : services::Variant::English;
    EXPECT_FALSE(RunViewer(""));
    for (const Place& p : places) {
      std::string want = spanish ? p.spanish : p.english;
      EXPECT_EQ(RowText(p.row, p.column, int(platform::Utf8ToCp437(want).size())), want)
          << (spanish ? "Spanish " : "English ") << p.english;
    }
    EXPECT_EQ(testsupport::RowAttrs(3, 30, 1), "1F");
  }
}

TEST_F(SearchFormTest, TheSpecialFieldPromptIsEmptyWithoutAConfiguration) {
  WriteStartFiles();
  std::filesystem::remove(workDir() / "CONFIG.DAT");
  EXPECT_FALSE(RunViewer(""));
  EXPECT_TRUE(testsupport::ScreenContains("konfig data ikke laest / er slettet (CONFIG.DAT)"));
  EXPECT_FALSE(RunViewer("Enter"));
  EXPECT_EQ(RowText(11, 40, 8), "        ");
}

TEST_F(SearchFormTest, OutOfRangeValuesAreRefused) {
  struct Case {
    const char* keys;
    const char* message;
  };
  const Case cases[] = {
      {"Down*4 \"2000\"", "Value must lie between 0 and 1999"},
      {"Down*10 0 Enter", "Value must lie between 0.001 and 5000"},
      {"Down*10 \"5000.01\"", "Value must lie between 0.001 and 5000"},
  };
  WriteStartFiles();
  for (const Case& c : cases) {
    EXPECT_FALSE(RunViewer(c.keys));
    EXPECT_EQ(RowText(25, 1, int(std::string(c.message).size())), c.message) << c.keys;
  }
  // The limits themselves are taken.
  EXPECT_TRUE(RunViewer("Down*4 \"1999\" Down*5 \"5000\" Up*3 \"65535\" Esc"));
  std::string file = ReadFile("NORMALP.DAT");
  EXPECT_EQ(file.substr(12, 2), Hex("CF 07"));
  EXPECT_EQ(file.substr(16, 2), Hex("FF FF"));
  EXPECT_EQ(file.substr(45, 6), Hex("8D 00 00 00 40 1C"));  // 5000.0
}

// A value typed and left with ESC is stored with the others; one refused gives its message,
// and a second ESC quits without it.
TEST_F(SearchFormTest, AValueTypedBeforeEscIsStored) {
  WriteStartFiles();
  EXPECT_TRUE(RunViewer("Down*4 \"12\" Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT").substr(12, 2), Hex("0C 00"));
  WriteStartFiles();
  EXPECT_TRUE(RunViewer("Down*10 \"0.001\" Esc"));
  std::string expected = kDefaultCriteria;
  // 0.001 as the Real nearest to it: 2^-10 x (1 + 0312 6E97 8Dh / 2^39).
  expected.replace(45, 6, Hex("77 8D 97 6E 12 03"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), expected);
  WriteStartFiles();
  EXPECT_FALSE(RunViewer("Down*10 \"6000\" Esc"));
  EXPECT_EQ(RowText(25, 1, 37), "Value must lie between 0.001 and 5000");
  EXPECT_TRUE(RunViewer("Down*10 \"6000\" Esc Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), kDefaultCriteria);
}

TEST_F(SearchFormTest, BlankDatesAndTimesStoreNoDateAndMinusOne) {
  WriteStartFiles();
  EXPECT_TRUE(RunViewer("Ctrl-Y Down Ctrl-Y Down Ctrl-Y Down Ctrl-Y Down Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT").substr(0, 12), Hex("FF FF FF FF  FF FF FF FF  FF FF  FF FF"));
}

TEST_F(SearchFormTest, F8KeepsTheEditorOpenOnAnOverlapAndLeavingStoresBothFiles) {
  WriteStartFiles();
  // Shift 1 22:00-06:00 and shift 2 05:00-13:00 share 05:00..05:59.
  const std::string overlap = "F8 \"2200060005001300\" Esc";
  EXPECT_FALSE(RunViewer(overlap));
  EXPECT_TRUE(testsupport::ScreenContains("Shifts overlaps"));
  EXPECT_EQ(RowText(10, 10, 1), "╒");
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), std::string(32, '\0'));
  // A key closes the error window and the editor goes on; shift 2 from 06:00 leaves it.
  EXPECT_FALSE(RunViewer(overlap + " x"));
  EXPECT_TRUE(testsupport::ScreenContains("Shift 4"));
  EXPECT_FALSE(testsupport::ScreenContains("Shifts overlaps"));
  EXPECT_FALSE(RunViewer(overlap + " x Up Up \"0600\" Esc"));
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), Hex("60 35 01 00  60 54 00 00  60 54 00 00  D0 B6 00 00"
                                         "00 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00"));
  EXPECT_EQ(RowText(1, 26, 20), "Standard distibution");
  EXPECT_TRUE(RunViewer(overlap + " x Up Up \"0600\" Esc Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), kDefaultCriteria);
}

// ESC is the shift editor's only way out: a time changed in place and left with it is stored;
// an hour 25 is refused, and a second ESC leaves the editor without it.
TEST_F(SearchFormTest, TheShiftEditorStoresATimeTypedBeforeEsc) {
  WriteStartFiles();
  EXPECT_FALSE(RunViewer("F8 Right 7 Esc"));
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), Hex("70 62 00 00") + std::string(28, '\0'));  // 07:00
  WriteStartFiles();
  EXPECT_FALSE(RunViewer("F8 2 5 Esc"));
  EXPECT_EQ(RowText(25, 1, 38), "Value must lie between 00:00 and 23:59");
  EXPECT_FALSE(RunViewer("F8 2 5 Esc Esc"));
  EXPECT_EQ(RowText(1, 26, 20), "Standard distibution");
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), std::string(32, '\0'));
}

TEST_F(SearchFormTest, F9RunsTheDistributionAndComesBackToTheForm) {
  WriteStartFiles();
  EXPECT_FALSE(RunViewer("F9"));
  EXPECT_TRUE(testsupport::ScreenContains("No LOG directory"));
  EXPECT_TRUE(RunViewer("F9 Esc Esc"));
  EXPECT_EQ(ReadFile("NORMALP.DAT"), kDefaultCriteria);
}

}  // namespace
