// The record screens of the setup menu, run by scripted keys over byte images of their files
// written by hand from the records' layouts: what a saved change puts into the file (and
// nothing else), that N changes nothing, the values refused, and who may edit.
#include "cycle/setup/setup_screens.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>

#include "cycle/config_flags.h"
#include "cycle/interactive_units.h"
#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_screens_records.h"
#include "cycle/setup/users.h"
#include "platform/backend/backend.h"
#include "platform/kit/datetime.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using namespace std::string_literals;
using testsupport::RowText;

// Bytes written into an image at an offset.
using Patch = std::map<std::size_t, std::string>;

std::string Image(std::size_t size, const Patch& patch) {
  std::string bytes(size, '\0');
  for (const auto& [offset, b] : patch) bytes.replace(offset, b.size(), b);
  return bytes;
}

// Real6 values written out: exponent byte (bias 129), then the mantissa, sign bit last.
const std::string kReal1_25("\x81\0\0\0\0\x20", 6);
const std::string kReal1_5("\x81\0\0\0\0\x40", 6);
const std::string kReal2("\x82\0\0\0\0\0", 6);
const std::string kReal10("\x84\0\0\0\0\x20", 6);

// "Config.dat": component 1 "Iso" with flow measured, the period mode and a cylinder,
// component 2 "Poly"; multi-shot moulds, averaging 8 and 16, constant shot time, 3 alarm
// passes, idle time 300 s, SINEC L1, the F4 page, analog input for the temperatures, head
// open times 1.5 s and 2 s, analog offsets -5 and 100, title and label; the bytes no screen
// shows are filled with A5h and must come back as they were.
const std::string kConfig = Image(384, {
                                           {0, "\x03Iso"},
                                           {9, "\x01"},
                                           {13, "\x01"},
                                           {14, "\x01"},
                                           {21, "\x04Poly"},
                                           {30, "\x01"},
                                           {127, "\x01"},
                                           {129, "\x08\x10"},
                                           {132, "\x06Line 4"},
                                           {173, "\xFB\xFF"},
                                           {185, "\x64\x00"s},
                                           {198, "\x01"},
                                           {199, "\x03\x00"s},
                                           {206, "\x2C\x01"},
                                           {210, "\x01"},
                                           {211, std::string(14, '\xA5')},
                                           {225, "\x01"},
                                           {236, "\x08Order no"},
                                           {253, kReal1_5 + kReal2},
                                           {265, std::string(6, '\xA5')},
                                           {289, "\x01"},
                                           {291, std::string(93, '\xA5')},
                                       });
// "PlcBConf.dat": event images from data block 12, word 40; the rest belongs to others.
const std::string kPlcConfig = Image(5247, {{0, "\x0C\x28"}, {2, std::string(100, '\x5A')}});
// "System.dat": density 1.5 of component 1, factor 10 of component 6, print mode 2.
const std::string kSystem = Image(110, {{0, kReal1_5}, {66, kReal10}, {108, "\x02"}});
// "Toleranc.dat": set temperature 10 of component 2, flow alarm tolerance 1.5, filter
// cleaning every 4 weeks.
const std::string kTolerance =
    Image(130, {{6, kReal10}, {36, kReal1_5}, {126, "\x04"}, {128, "\xA5\xA5"}});
// "Servo.dat": component 1 flows 2 to 10, DAC after reset 1000 of component 2.
const std::string kServo = Image(489, {{0, kReal2}, {6, kReal10}, {74 + 26, "\xE8\x03\x00\x00"s}});
// "FlerPlas.dat": entry 1 position 7 of mould 12 "Door left", entry 21 position 255.
const std::string kMultiPosition = Image(1160, {{0,
                                                 "\x07\x00\x0C\x00\x09"
                                                 "Door left"s},
                                                {20 * 29, "\xFF\x00\xFF\x00"s}});
// "StregK.dat": list 1 text 0 "Blue", list 4 text 20 "Last".
const std::string kBarcodes = Image(1344, {{0,
                                            "\x04"
                                            "Blue"},
                                           {3 * 336 + 20 * 16, "\x04Last"}});
// "SideConf.dat": value 1 "Pressure" in "bar" with 1 decimal, coded as a word / 10; value
// 11's byte 41 belongs to nobody.
const std::string kSideConfig = Image(462, {{0, "\x08Pressure"},
                                            {21,
                                             "\x03"
                                             "bar"},
                                            {28, "\x01"},
                                            {40, "\x02"},
                                            {10 * 42 + 41, "\xEE"}});

class SetupScreensTest : public testsupport::PcTest {
 protected:
  // Runs the screen of the menu item afresh on the key script; `before` runs first (users,
  // the variant). True when the screen ended, false when it waits for a key.
  bool RunScreen(uint16_t key, const std::string& keys, const std::function<void()>& before = {}) {
    Restart({{"KEYS", keys}});
    ReadFiles();
    if (before) before();
    try {
      RunRecordScreen(key);
      return true;
    } catch (const platform::KeyScriptExhausted&) {
      return false;
    }
  }
  void WriteFixtures() {
    WriteFile("CONFIG.DAT", kConfig);
    WriteFile("PLCBCONF.DAT", kPlcConfig);
    WriteFile("SYSTEM.DAT", kSystem);
    WriteFile("TOLERANC.DAT", kTolerance);
    WriteFile("SERVO.DAT", kServo);
    WriteFile("FLERPLAS.DAT", kMultiPosition);
    WriteFile("STREGK.DAT", kBarcodes);
    WriteFile("SIDECONF.DAT", kSideConfig);
  }
  static void ReadFiles() {
    services::ReadConfigFile();
    services::ReadPlcConfigFile();
    services::ReadSystemFile();
    services::ReadToleranceFile();
    services::ReadServoFile();
    ASSERT_TRUE(services::TakeMultiPositionTable());
    services::ReadMultiPositionFile();
    services::ReadBarcodeTextFile();
    services::ReadSideConfigFile();
  }
  // Gives user 3 the code "4711" with or without the setup right; logged in or not.
  static void User3(bool setupRight, bool loggedIn) {
    services::UserTable[3].Name = "Hansen";
    services::UserTable[3].SetupRight = setupRight ? 1 : 0;
    services::UserTable[3].MouldsRight = 1;
    SetUserCode(services::UserTable[3], 3, "4711");
    ApplyAccessLock();
    if (loggedIn) {
      ASSERT_TRUE(LogIn("4711"));
    }
  }
  void SetUp() override {
    PcTest::SetUp();
    WriteFixtures();
  }
};

struct RoundTrip {
  const char* screen;
  uint16_t key;
  const char* file;
  const std::string& image;
  std::string keys;  // up to the change; then Esc and the answer
  Patch change;
};

TEST_F(SetupScreensTest, ASavedChangeReachesTheFileAndNothingElse) {
  const RoundTrip cases[] = {
      {"components: pressure measured of component 2",
       KeyComponents,
       "CONFIG.DAT",
       kConfig,
       "Down*13 Space Enter",
       {{31, "\x01"}}},
      {"display: title",
       KeyDisplay,
       "CONFIG.DAT",
       kConfig,
       "Down \"Line 5\" Enter",
       {{132, "\x06Line 5"}}},
      {"cycle: mould entry",
       KeyCycleAndLogs,
       "CONFIG.DAT",
       kConfig,
       "Down Down Space Enter",
       {{198, std::string(1, '\0')}}},
      {"cycle: head 2 open time",
       KeyCycleAndLogs,
       "CONFIG.DAT",
       kConfig,
       "Down*10 \"10\" Enter",
       {{259, kReal10}}},
      {"cards: averaging of channels 0-3",
       KeyCardsAndInputs,
       "CONFIG.DAT",
       kConfig,
       "1 0 Enter",
       {{129, "\x0A"}}},
      {"analog: temperature offset of component 3",
       KeyAnalogOffsets,
       "CONFIG.DAT",
       kConfig,
       "Down Down - 7 Enter",
       {{177, "\xF9\xFF"}}},
      {"PLC: protocol",
       KeyPlc,
       "CONFIG.DAT",
       kConfig,
       "Down*3 Space Enter",
       {{210, std::string(1, '\0')}}},
      {"PLC: event image word",
       KeyPlc,
       "PLCBCONF.DAT",
       kPlcConfig,
       "Down*13 2 0 Enter",
       {{1, "\x14"}}},
      {"system: density of component 1",
       KeySystemConstants,
       "SYSTEM.DAT",
       kSystem,
       "\"1.25\" Enter",
       {{0, kReal1_25}}},
      {"system: print mode",
       KeySystemConstants,
       "SYSTEM.DAT",
       kSystem,
       "Up Space Enter",
       {{108, "\x03"}}},
      {"tolerances: flow alarm tolerance",
       KeyTolerances,
       "TOLERANC.DAT",
       kTolerance,
       "Down*6 2 Enter",
       {{36, kReal2}}},
      {"tolerances: filter interval",
       KeyTolerances,
       "TOLERANC.DAT",
       kTolerance,
       "Up 6 Enter",
       {{126, "\x06"}}},
      {"servo: DAC value for no flow of component 2",
       KeyServoParameters,
       "SERVO.DAT",
       kServo,
       "Down*13 - 1 0 0 Enter",
       {{74 + 18, "\x9C\xFF\xFF\xFF"}}},
      {"multi-position: mould of entry 2",
       KeyMultiPositionTable,
       "FLERPLAS.DAT",
       kMultiPosition,
       "Down*4 1 2 Enter",
       {{29 + 2, "\x0C\x00"s}}},
      {"multi-position: text of entry 22, on the second page",
       KeyMultiPositionTable,
       "FLERPLAS.DAT",
       kMultiPosition,
       "PgDn Down*5 \"Gate\" Enter",
       {{21 * 29 + 4, "\x04Gate"}}},
      {"barcodes: list 2 text 0",
       KeyBarcodeTexts,
       "STREGK.DAT",
       kBarcodes,
       "Down \"Red\" Enter",
       {{336, "\x03Red"}}},
      {"barcodes: list 4 text 20, the last field",
       KeyBarcodeTexts,
       "STREGK.DAT",
       kBarcodes,
       "Down*83 \"End\" Enter",
       {{3 * 336 + 20 * 16,
         "\x03"
         "End"}}},
      {"PLC displays: decimals and coding of value 1",
       KeyPlcDisplays,
       "SIDECONF.DAT",
       kSideConfig,
       "Down Down 3 Enter Space Enter",
       {{28, "\x03"}, {40, std::string(1, '\0')}}},
  };
  for (const RoundTrip& c : cases) {
    SCOPED_TRACE(c.screen);
    WriteFixtures();
    ASSERT_TRUE(RunScreen(c.key, c.keys + " Esc N"));
    EXPECT_EQ(ReadFile(c.file), c.image) << "N";
    EXPECT_EQ(ConfigWritten, 0);
    ASSERT_TRUE(RunScreen(c.key, c.keys + " Esc Y"));
    std::string expected = c.image;
    for (const auto& [offset, b] : c.change) expected.replace(offset, b.size(), b);
    EXPECT_EQ(ReadFile(c.file), expected);
    // Only the changed record is written; "Config.dat" tells the dispatcher so.
    EXPECT_EQ(ConfigWritten, std::string(c.file) == "CONFIG.DAT" ? 1 : 0);
    if (std::string(c.file) != "CONFIG.DAT") {
      EXPECT_EQ(ReadFile("CONFIG.DAT"), kConfig);
    }
  }
}

TEST_F(SetupScreensTest, EscWithoutAChangeAsksNothing) {
  // The field is entered and left as it was: no question, the key after Esc is not read.
  ASSERT_TRUE(RunScreen(KeyTolerances, "Down Up Esc Y"));
  EXPECT_EQ(Pc().keyboard->Waiting().size(), 1u);
  EXPECT_EQ(ReadFile("TOLERANC.DAT"), kTolerance);
}

TEST_F(SetupScreensTest, ScreensShowTheFieldsWithTheirValueTexts) {
  ASSERT_FALSE(RunScreen(KeyComponents, ""));
  EXPECT_EQ(RowText(3, 3, 76),
            "Component                     1        2        3        4        5        6");
  EXPECT_EQ(RowText(4, 3, 36), "Name                   Iso      Poly");
  EXPECT_EQ(RowText(9, 3, 76),
            "Flow mode                Period Frequenc Frequenc Frequenc Frequenc Frequenc");
  EXPECT_EQ(RowText(10, 3, 76),
            "Pump or cylinder       Cylinder     Pump     Pump     Pump     Pump     Pump");
  ASSERT_FALSE(RunScreen(KeyCycleAndLogs, ""));
  EXPECT_TRUE(testsupport::ScreenContains("Mould entry"));
  EXPECT_TRUE(testsupport::ScreenContains("Constant shottime"));
  EXPECT_TRUE(testsupport::ScreenContains(" 1.50"));
  ASSERT_FALSE(RunScreen(KeyPlc, ""));
  EXPECT_TRUE(testsupport::ScreenContains("SINEC L1"));
  EXPECT_TRUE(testsupport::ScreenContains("These settings act from the next Esc."));
  ASSERT_FALSE(RunScreen(KeyCardsAndInputs, ""));
  EXPECT_TRUE(testsupport::ScreenContains("ANA"));
  ASSERT_FALSE(RunScreen(KeySystemConstants, ""));
  EXPECT_TRUE(testsupport::ScreenContains("After closing MK"));
  // The table of entries tells the page; a second PgDn on the last page stays there.
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, ""));
  EXPECT_EQ(RowText(23, 48, 30), "Entries 1-20 of 40   PgUp PgDn");
  EXPECT_EQ(RowText(3, 2, 3), "  1");
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, "PgDn PgDn"));
  EXPECT_EQ(RowText(23, 47, 31), "Entries 21-40 of 40   PgUp PgDn");
  EXPECT_EQ(RowText(3, 2, 3), " 21");
  ASSERT_FALSE(RunScreen(KeyPlcDisplays, ""));
  EXPECT_EQ(RowText(2, 3, 50), "    Label                 Unit    Decimals  Coding");
  EXPECT_EQ(RowText(3, 3, 51), " 1  Pressure              bar     1         Word/10");

  // The Spanish variant names the fields and the values in Spanish.
  ASSERT_FALSE(
      RunScreen(KeyComponents, "", [] { services::ProgramVariant = services::Variant::Spanish; }));
  EXPECT_TRUE(testsupport::ScreenContains("Bomba o cilindro"));
  EXPECT_TRUE(testsupport::ScreenContains("Cilindro    Bomba"));
}

TEST_F(SetupScreensTest, ValuesTheCycleCannotUseAreRefused) {
  struct Case {
    uint16_t key;
    std::string keys;     // to the field and its value, then Enter
    std::string message;  // "" when it is taken
  };
  const Case cases[] = {
      {KeyCardsAndInputs, "1", "Value must lie between 2 and 64"},
      {KeyCardsAndInputs, "6 5", "Value must lie between 2 and 64"},
      {KeyCardsAndInputs, "Down 2", ""},
      {KeyCardsAndInputs, "Down 6 4", ""},
      {KeyCycleAndLogs, "Down*9 0", "Value must lie between 0.01 and 99.99"},
      {KeyCycleAndLogs, "Down*9 1 0 0", "Value must lie between 0.01 and 99.99"},
      {KeyCycleAndLogs, "Down*9 \"0.01\"", ""},
      {KeyTolerances, "\"6553.6\"", "Value must lie between 0 and 6553.5"},
      {KeyTolerances, "\"6553.5\"", ""},
      {KeyTolerances, "Up 0", "Value must lie between 1 and 10"},
      {KeyMultiPositionTable, "2 0 0 0", "Value must lie between 0 and 1999"},
      {KeyMultiPositionTable, "Down 2 0 0 0", "Value must lie between 0 and 1999"},
      {KeyMultiPositionTable, "1 9 9 9", ""},
      {KeyPlc, "Up 2 1 5", "Value must lie between 0 and 214"},
      {KeyPlc, "Up 2 1 4", ""},
      {KeyPlcDisplays, "Down Down 4", "Value must lie between 0 and 3"},
      // Tolerances (the flow alarm tolerance is the seventh field, the shot-time tolerance
      // the eleventh, the temperature warning tolerance the seventeenth): 0 and the picture's
      // top taken, just beyond refused.
      {KeyTolerances, "Down*6 0", ""},
      {KeyTolerances, "Down*6 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*6 \"999.99\"", ""},
      {KeyTolerances, "Down*6 1 0 0 0", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*7 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*8 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*9 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*10 0", ""},
      {KeyTolerances, "Down*10 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*11 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*12 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*13 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*14 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*15 \"-0.01\"", "Value must lie between 0 and 999.99"},
      {KeyTolerances, "Down*16 \"-0.01\"", "Value must lie between 0 and 999.99"},
      // System constants: densities and flow-counter factors of every component; the head
      // time offsets and corrections keep their sign.
      {KeySystemConstants, "0", ""},
      {KeySystemConstants, "\"-0.001\"", "Value must lie between 0 and 9999.999"},
      {KeySystemConstants, "Down*5 \"-0.001\"", "Value must lie between 0 and 9999.999"},
      {KeySystemConstants, "Down*6 0", ""},
      {KeySystemConstants, "Down*6 \"-0.001\"", "Value must lie between 0 and 9999.999"},
      {KeySystemConstants, "Down*11 1 0 0 0 0", "Value must lie between 0 and 9999.999"},
      {KeySystemConstants, "Down*12 \"-0.5\"", ""},
      {KeySystemConstants, "Down*14 \"-0.05\"", ""},
      {KeySystemConstants, "Down*17 \"-0.1\"", ""},
      // Servo: the maximum flow, the DAC value per flow unit and the gain; the minimum flow,
      // the delays, the DAC values and the DAC offset keep their sign.
      {KeyServoParameters, "Down*6 0", ""},
      {KeyServoParameters, "Down*6 \"-0.01\"", "Value must lie between 0 and 9999.99"},
      {KeyServoParameters, "Down*11 \"-0.01\"", "Value must lie between 0 and 9999.99"},
      {KeyServoParameters, "Down*36 0", ""},
      {KeyServoParameters, "Down*36 \"-0.001\"", "Value must lie between 0 and 9999.999"},
      {KeyServoParameters, "Down*48 0", ""},
      {KeyServoParameters, "Down*53 \"-0.0001\"", "Value must lie between 0 and 999.9999"},
      {KeyServoParameters, "Down*53 1 0 0 0", "Value must lie between 0 and 999.9999"},
      {KeyServoParameters, "\"-0.01\"", ""},
      {KeyServoParameters, "Down*24 \"-0.5\"", ""},
      {KeyServoParameters, "Down*42 \"-12.5\"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(RunScreen(c.key, c.keys + " Enter"));
    const std::string row = RowText(25);
    if (c.message.empty())
      EXPECT_EQ(row.substr(0, 8), " F1 Help");
    else
      EXPECT_EQ(row.substr(0, c.message.size()), c.message);
  }
}

TEST_F(SetupScreensTest, AMinimumFlowAboveItsMaximumIsRefusedAtTheSave) {
  struct Case {
    services::Variant variant;
    std::string keys;
    std::string message;
  };
  const Case cases[] = {
      // Component 2 (fields 2 and 8): minimum 12, maximum 10.
      {services::Variant::English, "Down 1 2 Enter Down*5 1 0 Enter Esc Y",
       "Component 2: minimum flow 12.00 above maximum flow 10.00        "},
      {services::Variant::Spanish, "Down 1 2 Enter Down*5 1 0 Enter Esc Y",
       "Componente 2: caudal minimo 12.00 mayor que caudal maximo 10.00 "},
      // The first and the last component: component 1's minimum 12 above its maximum 10,
      // component 6 (fields 6 and 12) given 12 and 10.
      {services::Variant::English, "1 2 Enter Esc Y",
       "Component 1: minimum flow 12.00 above maximum flow 10.00        "},
      {services::Variant::English, "Down*5 1 2 Enter Down*5 1 0 Enter Esc Y",
       "Component 6: minimum flow 12.00 above maximum flow 10.00        "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ASSERT_FALSE(
        RunScreen(KeyServoParameters, c.keys, [&c] { services::ProgramVariant = c.variant; }));
    EXPECT_EQ(RowText(25).substr(0, 64), c.message);
    EXPECT_EQ(ReadFile("SERVO.DAT"), kServo);
  }
  // Equal flows are a range: saved.
  ASSERT_TRUE(RunScreen(KeyServoParameters, "Down 1 0 Enter Down*5 1 0 Enter Esc Y"));
  std::string expected = kServo;
  expected.replace(74, 12, kReal10 + kReal10);
  EXPECT_EQ(ReadFile("SERVO.DAT"), expected);
}

// A value typed and left with Esc (no Enter): the question comes as for any change.
TEST_F(SetupScreensTest, AValueTypedBeforeEscIsAskedForAndSaved) {
  std::string written = kTolerance;
  written.replace(36, 6, kReal2);
  struct Case {
    const char* what;
    std::string keys;
    bool ends;
    const std::string& file;
    std::size_t keysLeft;
  };
  const Case cases[] = {
      {"typed, Esc, Y", "Down*6 2 Esc Y", true, written, 0},
      {"typed, Esc, N", "Down*6 2 Esc N", true, kTolerance, 0},
      {"refused on Esc: the message, the edit goes on", "Down*6 - 2 Esc", false, kTolerance, 0},
      {"a second Esc leaves without it and asks nothing", "Down*6 - 2 Esc Esc Y", true, kTolerance,
       1},
      {"refused, mended, Esc, Y", "Down*6 - 2 Esc Home Del Esc Y", true, written, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteFixtures();
    ASSERT_EQ(RunScreen(KeyTolerances, c.keys), c.ends);
    EXPECT_EQ(ReadFile("TOLERANC.DAT"), c.file);
    if (!c.ends) {
      EXPECT_EQ(RowText(25).substr(0, 35), "Value must lie between 0 and 999.99");
    }
    EXPECT_EQ(Pc().keyboard->Waiting().size(), c.keysLeft);
  }
}

TEST_F(SetupScreensTest, APositionAnotherEntryHoldsIsAskedForBeforeTheSave) {
  // Entry 2 gets position 7 with mould 5; entry 1 has position 7 for mould 12.
  const std::string keys = "Down*3 7 Enter 5 Enter Esc Y";
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, keys + " N"));
  EXPECT_EQ(ReadFile("FLERPLAS.DAT"), kMultiPosition);
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, keys));
  EXPECT_EQ(RowText(25).substr(0, 49), "Position 7 is also entry 1, mould 12. Save (Y/N)?");
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, keys,
                         [] { services::ProgramVariant = services::Variant::Spanish; }));
  EXPECT_EQ(RowText(25).substr(0, 63),
            "La posicion 7 es tambien la entrada 1, molde 12. Guardar (S/N)?");
  ASSERT_TRUE(RunScreen(KeyMultiPositionTable, keys + " Y"));
  std::string expected = kMultiPosition;
  expected.replace(29, 4, "\x07\x00\x05\x00"s);
  EXPECT_EQ(ReadFile("FLERPLAS.DAT"), expected);
  // Entry 40, the last (field 57 of the second page), given entry 1's position.
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, "PgDn Down*57 7 Enter 5 Enter Esc Y"));
  EXPECT_EQ(RowText(25).substr(0, 49), "Position 7 is also entry 1, mould 12. Save (Y/N)?");
  // The same mould at the same position twice asks nothing; nor does a change elsewhere.
  ASSERT_TRUE(RunScreen(KeyMultiPositionTable, "Down*3 7 Enter 1 2 Enter Esc Y"));
  ASSERT_TRUE(RunScreen(KeyMultiPositionTable, "Down*5 \"Gate\" Enter Esc Y"));
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(SetupScreensTest, Position255TakesOnlyMould255) {
  // Entry 1 gets position 255 with its mould 12: the save is refused and the edit goes on.
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, "2 5 5 Enter Esc Y"));
  EXPECT_EQ(RowText(25).substr(0, 33), "Position 255 takes only mould 255");
  EXPECT_EQ(ReadFile("FLERPLAS.DAT"), kMultiPosition);
  // So is entry 40, the last, given position 255 with no mould.
  ASSERT_FALSE(RunScreen(KeyMultiPositionTable, "PgDn Down*57 2 5 5 Enter Esc Y"));
  EXPECT_EQ(RowText(25).substr(0, 33), "Position 255 takes only mould 255");
  // Given mould 255 as well, it is saved.
  ASSERT_TRUE(RunScreen(KeyMultiPositionTable, "2 5 5 Enter Esc Y 2 5 5 Enter Esc Y"));
  std::string expected = kMultiPosition;
  expected.replace(0, 4, "\xFF\x00\xFF\x00", 4);
  EXPECT_EQ(ReadFile("FLERPLAS.DAT"), expected);
}

TEST_F(SetupScreensTest, OnlyAUserWithTheSetupRightEdits) {
  struct Case {
    const char* who;
    std::function<void()> users;
    bool editable;
  };
  const Case cases[] = {
      {"no codes", [] {}, true},
      {"codes, nobody logged in", [] { User3(true, false); }, false},
      {"user 3 with the right", [] { User3(true, true); }, true},
      {"user 3 without it", [] { User3(false, true); }, false},
      {"the supervisor by code",
       [] {
         User3(false, false);
         SetUserCode(services::UserTable[0], 0, "1");
         ASSERT_TRUE(LogIn("1"));
       },
       true},
      {"after log-out",
       [] {
         User3(true, true);
         LogOut(kIULogOut);
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.who);
    WriteFixtures();
    // A read-only screen takes no edit and asks nothing, so the script's Y is left over.
    const bool ended = RunScreen(KeyCardsAndInputs, "1 0 Enter Esc Y", c.users);
    EXPECT_TRUE(ended);
    EXPECT_EQ(ReadFile("CONFIG.DAT")[129], c.editable ? '\x0A' : '\x08');
    EXPECT_EQ(Pc().keyboard->Waiting().empty(), c.editable);
  }
  ASSERT_FALSE(RunScreen(KeyCardsAndInputs, "", [] { User3(true, false); }));
  EXPECT_EQ(RowText(25).substr(0, 31), " F1 Help   Esc Back   Read only");
}

TEST_F(SetupScreensTest, TheMenuOpensTheRecordScreens) {
  // Configuration, its fifth item (Cards and inputs), a change, Y, then out of the menu.
  Restart({{"KEYS", "Enter Down*4 Enter 1 2 Enter Esc Y Esc Esc"}});
  ReadFiles();
  services::ToleranceRecord.SetupValue126 = 4;
  services::FilterHistory[1].Day = platform::kit::Today();
  EXPECT_NO_THROW(EscMenu());
  EXPECT_EQ(ReadFile("CONFIG.DAT")[129], '\x0C');
  EXPECT_EQ(ConfigWritten, 1);
}

}  // namespace
