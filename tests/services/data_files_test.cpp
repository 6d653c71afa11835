// The one-record reading pattern across the readers (missing, short and longer files), the
// scrambled user file, the filter prompt, the error-text lookup, the IU log write and the
// tables whose layouts live here, against images made by hand.
#include "services/data_files.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cycle/config_flags.h"
#include "machine/plc_values.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/kit/windows.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/plc_event_file.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace services;
using platform::KeyScriptExhausted;
using testsupport::RowText;
using testsupport::ScreenContains;

// Tests the data-file readers and writers against files built byte by byte, on a simulated screen,
// keyboard and disk. A table of readers drives three shared tests for missing, short and longer
// files; the tests after it take up what single files do differently, such as the keyed user
// table, the filter prompt and the error-text search. Keys must be pushed before the call that
// waits for them, since an empty key script throws KeyScriptExhausted, which some tests use to
// stop while a box is still up. The last test writes the tables out, restarts and compares them
// byte for byte. TearDown puts the global language variant back, so that a test that changes it
// does not affect the next.
class DataFilesTest : public testsupport::RecordFileTest {
 protected:
  void TearDown() override {
    ProgramVariant = Variant::English;
    RecordFileTest::TearDown();
  }
};

// ---- the reading pattern, reader by reader ---------------------------------------------------

struct ReaderCase {
  const char* file;
  // The exact record length in bytes. The tests build files of one byte less and ten bytes more
  // from it, and it is also the number of bytes filled and compared in memory.
  uint32_t size;
  std::function<void()> read;
  // A function and not a plain pointer, because some tables are reached through pointers that are
  // set only when Soil takes their buffers. An address fetched while kReaders is initialised would
  // be too early.
  std::function<uint8_t*()> table;
  // The text as it stands from column 1 of row 2. Some texts begin with a blank, which belongs to
  // the comparison.
  const char* message;
  // Offsets of Reals the reader bounds (flow factors, time offsets and corrections): a
  // pattern keeps them small.
  std::vector<std::size_t> boundedReals = {};
};

// GoogleTest does not allow a dot in a test name, so only letters and digits are kept:
// "Formda0.dat" becomes "Formda0dat". Names must also stay distinct after this.
std::string PrintReaderCase(const ::testing::TestParamInfo<ReaderCase>& info) {
  std::string name;
  for (char c : std::string(info.param.file))
    if (std::isalnum(static_cast<unsigned char>(c))) name += c;
  return name;
}

// Gives a raw byte view of a table so that layouts of different types can be filled and compared
// alike. The view carries no length; the caller has to bring the right size.
template <class T>
uint8_t* Bytes(T& table) {
  return reinterpret_cast<uint8_t*>(&table);
}

// Files with the plain behaviour: a full record is read, anything less gives message, Enter and
// zeros. A reader that leaves other values after a failure, as the tolerance and profile readers
// do, would fail the zero check and has tests of its own.
const ReaderCase kReaders[] = {
    {"Config.dat", 384, ReadConfigFile, [] { return Bytes(ConfigRecord); },
     "konfig data ikke laest / er slettet (CONFIG.DAT)"},
    {"System.dat",
     110,
     ReadSystemFile,
     [] { return Bytes(SystemRecord); },
     "system data ikke laest / er slettet (SYSTEM.DAT)",
     {36, 42, 48, 54, 60, 66, 72, 78, 84, 90, 96, 102}},
    {"Formda0.dat", 39000, [] { ReadMouldFile(0); }, [] { return Bytes(*MouldPageBuffer); },
     " Formdata ikke laest / er slettet (FORMDATA.DAT)"},
    {"Forvalg.dat", 4000, ReadPresetFile, [] { return Bytes(PresetCounters); },
     " Forvalg ikke laest / er slettet (FORVALG.DAT)"},
    {"Forbrug.dat", 16214, ReadConsumptionFile, [] { return Bytes(*ConsumptionRecord); },
     "forbrug data ikke laest / er slettet (FORBRUG.DAT)"},
    {"IULog.dat", 8402, ReadIULog, [] { return Bytes(*IULogImage); },
     "Log data ikke laest / er slettet (IULog.DAT)"},
    {"PlcBConf.dat", 5247, ReadPlcConfigFile, [] { return Bytes(PlcConfigRecord); },
     "Plc konfigurerings data ikke laest / er slettet (PLCBCONF.DAT)"},
    {"PlcBoer.dat", 540, ReadPlcSetValueFile, [] { return Bytes(PlcSetValueRecord); },
     "Plc boer vaerdi data ikke laest / er slettet (PLCBOER.DAT)"},
    {"CtrlLP.dat", 156, ReadControlLogParams, [] { return Bytes(ControlLogParams); },
     "ctrllog parametre ikke laest / er slettet (CTRLLP.DAT)"},
    {"StregK.dat", 1344, ReadBarcodeTextFile, [] { return Bytes(BarcodeTextTable); },
     "Stregkode Tekster data ikke laest / er slettet (STREGK.DAT)"},
    {"SideConf.dat", 462, ReadSideConfigFile, [] { return Bytes(PlcDisplayDefinitions); },
     "Side 1 konfigurerings data ikke laest / er slettet (SIDECONF.DAT)"},
    {"FlerPlas.dat", 1160, ReadMultiPositionFile, [] { return Bytes(*MultiPositionTable); },
     " FlerPladsTabel ikke laest / er slettet (FLERPLAS.DAT)"},
};

class ReaderPatternTest : public DataFilesTest, public ::testing::WithParamInterface<ReaderCase> {
 protected:
  static std::string Pattern(std::size_t n) {
    std::string s(n, '\0');
    // Since 7 is odd, the values repeat only after 256 bytes, so data shifted by a few bytes does
    // not match. Byte i does not depend on n, which lets a longer file and a shorter expected
    // record agree in their common part.
    for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 7 + 3) & 0xFF);
    // The first byte of a 6-byte Real is its exponent plus 129. 0x80 gives 2^-1, so whatever the
    // other five bytes hold, the value stays between 0.5 and 1 in size and passes the reader's
    // bounds.
    for (std::size_t at : GetParam().boundedReals) s[at] = static_cast<char>(0x80);
    return s;
  }
  // Fills the table with junk so that a zeroing shows.
  void Soil() {
    // The four buffers are taken before table() is called, because the table functions dereference
    // their pointers. They are taken for every reader, which saves a distinction by case.
    TakeMouldPageBuffer();
    TakeConsumptionRecord();
    TakeIULogImage();
    TakeMultiPositionTable();
    std::memset(GetParam().table(), 0x5A, GetParam().size);
  }
  bool TableIsZero() {
    const uint8_t* t = GetParam().table();
    for (uint32_t i = 0; i < GetParam().size; ++i)
      if (t[i] != 0) return false;
    return true;
  }
};

TEST_P(ReaderPatternTest, MissingFileZeroesTheTableAfterTheMessageAndEnter) {
  const ReaderCase& c = GetParam();
  Soil();
  PushEnter();
  c.read();
  EXPECT_TRUE(TableIsZero());
  std::string message(c.message);
  // Row 1 must be blank over its full 80 columns, so the message stands on row 2 under an empty
  // line.
  EXPECT_EQ(RowText(1), std::string(80, ' '));
  EXPECT_EQ(RowText(2, 1, int(message.size())), message);
  EXPECT_FALSE(KeysLeft()) << "the Enter was not awaited";
}

// With one byte missing, nearly the whole record could have been read. The table must still end up
// all zero, so neither the pattern from the file nor the earlier junk may remain.
TEST_P(ReaderPatternTest, ShortFileFailsTheRead) {
  const ReaderCase& c = GetParam();
  WriteFile(c.file, Pattern(c.size - 1));
  Soil();
  PushEnter();
  c.read();
  EXPECT_TRUE(TableIsZero());
  EXPECT_TRUE(ScreenContains(c.message));
  EXPECT_FALSE(KeysLeft());
}

// No Enter is pushed here, so a reader that took the extra ten bytes for an error would stop with
// an exception from the empty key script.
TEST_P(ReaderPatternTest, LongerFileGivesItsFirstRecordWithoutAMessage) {
  const ReaderCase& c = GetParam();
  WriteFile(c.file, Pattern(c.size + 10));
  Soil();
  c.read();
  std::string expected = Pattern(c.size);
  EXPECT_EQ(std::memcmp(c.table(), expected.data(), c.size), 0);
  EXPECT_FALSE(ScreenContains("ikke laest"));
}

INSTANTIATE_TEST_SUITE_P(Readers, ReaderPatternTest, ::testing::ValuesIn(kReaders),
                         PrintReaderCase);

// With no key pushed, the reader runs into the empty script while it waits. The exception proves
// the wait, and the text on the screen proves that the message came before it.
TEST_F(DataFilesTest, TheMissingDataMessageWaitsForAKey) {
  EXPECT_THROW(ReadConfigFile(), KeyScriptExhausted);
  EXPECT_TRUE(ScreenContains("konfig data ikke laest"));
}

// The read must deal with the missing file itself even when I/O checking is on. The result -1 is
// what is expected when the call returns without a halt, and the switch must be on again
// afterwards.
TEST_F(DataFilesTest, AFailedReadDoesNotEndAProgramThatChecksIO) {
  platform::dos::IOChecking = true;
  PushEnter();
  EXPECT_EQ(RunUntilHalt([] { ReadPresetFile(); }), -1);
  EXPECT_TRUE(ScreenContains("Forvalg ikke laest"));
  EXPECT_TRUE(platform::dos::IOChecking);
}

// This record has a default: after a failure byte 0 is 1 and the other 234 are 0. The second half
// reads a file with 0 in that byte, to show that the 1 is not forced on good data.
TEST_F(DataFilesTest, ProfileSettingsAfterAFailedReadHoldOneInByteZero) {
  std::memset(&ProfileSettings, 0x33, sizeof(ProfileSettings));
  PushEnter();
  ReadProfileSettingsFile();
  EXPECT_EQ(ProfileSettings.Bytes[0], 1);
  for (int i = 1; i < 235; ++i) ASSERT_EQ(ProfileSettings.Bytes[i], 0) << i;
  const std::string message = "Profil indstilling ikke laest / er slettet (DBINDS.DAT)";
  EXPECT_EQ(RowText(2, 1, int(message.size())), message);

  std::string image = Zeros(235);
  PutBytes(image, 0, {0});
  PutBytes(image, 234, {0x42});
  WriteFile("DbInds.dat", image);
  ReadProfileSettingsFile();
  EXPECT_EQ(ProfileSettings.Bytes[0], 0);
  EXPECT_EQ(ProfileSettings.Bytes[234], 0x42);
}

// The flag is set again before the second read, so the failed and the successful path each have to
// clear it on their own.
TEST_F(DataFilesTest, IULogReadClearsTheChangedFlagEitherWay) {
  IULogChanged = 1;
  PushEnter();
  ReadIULog();
  EXPECT_EQ(IULogChanged, 0);
  WriteFile("IULog.dat", Zeros(8402));
  IULogChanged = 1;
  ReadIULog();
  EXPECT_EQ(IULogChanged, 0);
}

// ---- tables with layouts of their own -------------------------------------------------------

TEST_F(DataFilesTest, SideConfigCodingsAndTheClearedDisplayValues) {
  std::string image = Zeros(462);
  PutBytes(image, 2 * 42 + 40, {2});   // value 3: word / 10
  PutBytes(image, 10 * 42 + 40, {1});  // value 11: raw word
  PutBytes(image, 10 * 42 + 41, {0xEE});
  WriteFile("SideConf.dat", image);
  // These switches and the display value are not in the file. They get non-zero values because
  // reading the side configuration must reset them as well.
  cycle::F5Switch = 1;
  cycle::F5SwitchAux = 1;
  machine::PlcDisplayValues[4].Bytes[5] = 9;

  ReadSideConfigFile();
  EXPECT_EQ(PlcDisplayDefinitions[3].Coding, 2);
  EXPECT_EQ(PlcDisplayDefinitions[11].Coding, 1);
  EXPECT_EQ(PlcDisplayDefinitions[11].PageByte41, 0xEE);
  EXPECT_EQ(PlcDisplayDefinitions[1].Coding, 0);
  EXPECT_EQ(cycle::F5Switch, 0);
  EXPECT_EQ(cycle::F5SwitchAux, 0);
  EXPECT_EQ(machine::PlcDisplayValues[4].Bytes[5], 0);
}

TEST_F(DataFilesTest, BarcodeTextsAndMultiPositionEntries) {
  // Four lists of 21 texts of 16 bytes make 4 * 336 = 1344. Lists count from 1 and texts from 0,
  // so list 2, text 5 lies at 336 + 80 = 416.
  std::string barcodes = Zeros(1344);
  PutText(barcodes, 336 * 1 + 16 * 5, "ABC-17");           // list 2, text 5
  PutText(barcodes, 336 * 3 + 16 * 20, "LAST TEXT 15ch");  // list 4, text 20
  WriteFile("StregK.dat", barcodes);
  // Forty entries of 29 bytes: two words and 25 setup bytes. The words are stored low byte first,
  // so 0xD2, 0x04 is 0x04D2 = 1234.
  std::string positions = Zeros(1160);
  PutBytes(positions, 29, {0x11, 0x00, 0xD2, 0x04});  // entry 2: position 17, mould 1234
  PutBytes(positions, 39 * 29 + 28, {0x7E});          // last setup byte of entry 40
  WriteFile("FlerPlas.dat", positions);

  ReadBarcodeTextFile();
  ReadMultiPositionFile();
  EXPECT_EQ(BarcodeTextTable[2][5], "ABC-17");
  EXPECT_EQ(BarcodeTextTable[4][20], "LAST TEXT 15ch");
  EXPECT_EQ(BarcodeTextTable[1][0], "");
  EXPECT_EQ(testsupport::Copy((*MultiPositionTable)[2].Position), 17);
  EXPECT_EQ(testsupport::Copy((*MultiPositionTable)[2].Mould), 1234);
  EXPECT_EQ((*MultiPositionTable)[40].SetupBytes[24], 0x7E);

  WriteBarcodeTextFile();
  WriteMultiPositionFile();
  EXPECT_EQ(ReadFile("StregK.dat"), barcodes);
  EXPECT_EQ(ReadFile("FlerPlas.dat"), positions);
}

TEST_F(DataFilesTest, PlcConfigReadMarksTheRecordsReloaded) {
  WriteFile("PlcBConf.dat", Zeros(5247));
  RecordsReloaded = 0;
  ReadPlcConfigFile();
  EXPECT_EQ(RecordsReloaded, 1);
}

// ---- user codes -----------------------------------------------------------------------------

// The user table with user 3 ("Hansen", PLC page right) and user 10 ("Berg"), every byte
// stored plus the key.
std::string UserFileImage(uint8_t key, int records = 11) {
  // Eleven records of 50 bytes, users 0 to 10. Within a record, byte 13 is the page right, byte 14
  // the length of the name and byte 15 its first character.
  std::string plain(550, '\0');
  plain[3 * 50 + 13] = 1;
  plain[3 * 50 + 14] = 6;
  plain.replace(3 * 50 + 15, 6, "Hansen");
  plain[3 * 50 + 0] = static_cast<char>(0xFF);  // a setup byte that wraps when stored
  plain[10 * 50 + 14] = 4;
  plain.replace(10 * 50 + 15, 4, "Berg");
  std::string stored(plain);
  // The addition is modulo 256 and covers zero bytes too, so an empty record is not stored as
  // zeros. With key 7, 0xFF becomes 0x106 and is stored as 0x06.
  for (char& c : stored) c = static_cast<char>(uint8_t(c) + key);
  return stored.substr(0, std::size_t(records) * 50);
}

TEST_F(DataFilesTest, UserFileIsStoredScrambled) {
  ASSERT_EQ(UserFileKey(), 0xA5);
  WriteFile("Bruger.dat", UserFileImage(0xA5));
  ReadUserFile();
  EXPECT_EQ(UserTable[3].Name, "Hansen");
  EXPECT_EQ(UserTable[3].PlcPageRight, 1);
  EXPECT_EQ(UserTable[3].CodeHash[0], 0xFF);
  EXPECT_EQ(UserTable[10].Name, "Berg");
  EXPECT_EQ(UserTable[0].PlcPageRight, 0);
  EXPECT_EQ(UserTable[0].Name.length, 0);
  EXPECT_FALSE(ScreenContains("Bruger"));

  WriteUserFile();
  // The image is built here independently of the writer, so this checks the stored form itself and
  // not just that reader and writer undo each other.
  EXPECT_EQ(ReadFile("Bruger.dat"), UserFileImage(0xA5));
  EXPECT_EQ(UserTable[3].Name, "Hansen");  // the table is plain again after the write
  EXPECT_EQ(UserTable[3].CodeHash[0], 0xFF);
}

// The same users are stored with another key and must come out the same, which fails if the reader
// uses a built-in key instead of the setting.
TEST_F(DataFilesTest, UserFileKeyIsASetting) {
  Restart({{"USER_FILE_KEY", "7"}});
  WriteFile("Bruger.dat", UserFileImage(7));
  ReadUserFile();
  EXPECT_EQ(UserTable[3].Name, "Hansen");
  EXPECT_EQ(UserTable[10].Name, "Berg");
}

// A file of fewer records, or one whose last record is cut short (549 bytes: ten users and
// 49 bytes), gives its whole records and no message.
TEST_F(DataFilesTest, ShortUserFileGivesItsWholeRecordsAndLeavesTheRestEmpty) {
  struct Case {
    std::size_t bytes;
    // The first user that must be empty, which equals the number of whole records as users count
    // from 0: 200 bytes hold users 0 to 3, so it is 4; 549 bytes hold users 0 to 9, so it is 10.
    int firstEmpty;
  };
  for (Case c : {Case{4 * 50, 4}, Case{549, 10}}) {
    SCOPED_TRACE(c.bytes);
    Restart();
    WriteFile("Bruger.dat", UserFileImage(0xA5).substr(0, c.bytes));
    // User 10 is missing or cut off in both cases. A reader that only overwrote the records it
    // found would leave this name and the right below in force.
    UserTable[10].Name = "Stale";
    UserTable[10].PlcPageRight = 1;
    ReadUserFile();
    EXPECT_EQ(UserTable[3].Name, "Hansen");
    EXPECT_EQ(UserTable[3].PlcPageRight, 1);
    for (int u = c.firstEmpty; u <= 10; ++u) {
      EXPECT_EQ(UserTable[u].PlcPageRight, 0) << u;
      EXPECT_EQ(UserTable[u].Name.length, 0) << u;
      EXPECT_EQ(UserTable[u].CodeHash[0], 0) << u;
    }
    EXPECT_FALSE(ScreenContains("Bruger"));
    EXPECT_FALSE(KeysLeft());
  }
}

TEST_F(DataFilesTest, MissingUserFileGivesTheMessageAndAnEmptyTable) {
  UserTable[2].PlcPageRight = 1;
  PushEnter();
  ReadUserFile();
  EXPECT_EQ(UserTable[2].PlcPageRight, 0);
  // Zero also shows that the key is not taken off a table that was never read: 0 minus 0xA5 would
  // leave 0x5B here.
  EXPECT_EQ(UserTable[0].CodeHash[0], 0);
  const std::string message = "Bruger koder ikke laest / er slettet (BRUGER.DAT)";
  EXPECT_EQ(RowText(2, 1, int(message.size())), message);
  EXPECT_FALSE(KeysLeft());
}

// The write fails, yet the name must still be readable in memory: if the table is scrambled in
// place for saving, the failure path has to undo that too. The failure itself puts no message on
// the screen.
TEST_F(DataFilesTest, FailedUserWriteKeepsTheTable) {
  UserTable[5].Name = "Olsen";
  platform::dos::FailNth(platform::dos::DosOp::Write, 1, platform::dos::kDiskFull);
  WriteUserFile();
  EXPECT_EQ(UserTable[5].Name, "Olsen");
  EXPECT_FALSE(ScreenContains("Bruger"));
}

// A user file that is there without one whole record (what a cut-off save left before
// saves replaced whole files) is no table of users: the message, and no rights.
TEST_F(DataFilesTest, AUserFileWithoutAWholeRecordGivesTheMessage) {
  // The two ends of the range below one record: an empty file and one a byte short of 50. Either
  // counts as a failed read, unlike a file with at least one whole record, which is read quietly.
  for (std::size_t bytes : {std::size_t(0), std::size_t(49)}) {
    SCOPED_TRACE(bytes);
    Restart();
    WriteFile("Bruger.dat", UserFileImage(0xA5).substr(0, bytes));
    UserTable[2].PlcPageRight = 1;
    PushEnter();
    ReadUserFile();
    EXPECT_EQ(UserTable[2].PlcPageRight, 0);
    EXPECT_TRUE(ScreenContains("Bruger koder ikke laest / er slettet (BRUGER.DAT)"));
    EXPECT_FALSE(KeysLeft());
  }
}

// The preset counters (saved every cycle) and the user codes, their save failed or the
// program killed at each step after the open: the old file is there whole, and the next
// start reads it.
TEST_F(DataFilesTest, APresetOrUserSaveFailedOrKilledAtAnyStepLeavesTheOldFileWhole) {
  namespace dos = platform::dos;
  std::string presets(4000, '\0');
  presets[2 * 3] = 42;  // mould 3 may make 42 shots
  const struct {
    dos::DosOp op;
    // An ordinary error code makes the save return as usual; kKilled makes it throw dos::Killed,
    // as if the program had stopped at that step.
    int code;
  } steps[] = {{dos::DosOp::Write, dos::kDiskFull},       {dos::DosOp::Sync, dos::kDiskFull},
               {dos::DosOp::Replace, dos::kAccessDenied}, {dos::DosOp::Write, dos::kKilled},
               {dos::DosOp::Sync, dos::kKilled},          {dos::DosOp::Replace, dos::kKilled}};
  for (const auto& step : steps) {
    SCOPED_TRACE(testing::Message() << int(step.op) << " " << step.code);
    Restart();
    WriteFile("Forvalg.dat", presets);
    WriteFile("Bruger.dat", UserFileImage(0xA5));
    ReadPresetFile();
    ReadUserFile();
    // Memory now differs from both files, so a save that touched the old file before its last step
    // would show in the comparisons below.
    PresetCounters[3] = 41;
    UserTable[3].Name = "Jensen";
    for (const auto& save : {WritePresetFile, WriteUserFile}) {
      // Armed anew before each save, since it applies to the next operation of that kind only
      // once. Both savers thus fail at the same step.
      dos::FailNth(step.op, 1, step.code);
      if (step.code == dos::kKilled)
        EXPECT_THROW(save(), dos::Killed);
      else
        save();
    }
    EXPECT_EQ(ReadFile("Forvalg.dat"), presets);
    EXPECT_EQ(ReadFile("Bruger.dat"), UserFileImage(0xA5));
    Restart();
    ReadPresetFile();
    ReadUserFile();
    // The count comes back as 42 and not 41: the shot of the failed save is lost, but the file is
    // one that can be read.
    EXPECT_EQ(PresetCounters[3], 42);
    EXPECT_EQ(UserTable[3].Name, "Hansen");
    EXPECT_FALSE(ScreenContains("ikke laest"));
  }
}

// ---- filter cleaning ------------------------------------------------------------------------

TEST_F(DataFilesTest, FilterCleaningConfirmedWritesThreeRecordsNewestFirst) {
  // The history keeps 24 characters of a name. This one has 30, so the file must end it at "x" and
  // leave the date after it undamaged.
  UserTable[2].Name = "Abcdefghijklmnopqrstuvwxyz0123";  // 30 characters
  CurrentUser = 2;
  FilterHistory[1].UserName = "First";
  FilterHistory[1].Day = 0x1111;
  FilterHistory[2].UserName = "Second";
  FilterHistory[2].Day = 0x2222;
  FilterHistory[3].UserName = "Dropped";
  PushKeys({0x246A});  // 'j'
  EXPECT_TRUE(AskFilterCleaned());

  const uint16_t today = platform::kit::DMYtoDate(2, 3, 2026);
  // Three records of 27 bytes: a length byte, 24 characters and a date word at offset 25. The new
  // entry takes the first place, the two older ones move down, and the former third falls out.
  std::string image = Zeros(81);
  PutText(image, 0, "Abcdefghijklmnopqrstuvwx");
  PutBytes(image, 25, {today & 0xFF, today >> 8});
  PutText(image, 27, "First");
  PutBytes(image, 27 + 25, {0x11, 0x11});
  PutText(image, 54, "Second");
  PutBytes(image, 54 + 25, {0x22, 0x22});
  EXPECT_EQ(ReadFile("FILTER.DAT"), image);
  EXPECT_EQ(FilterHistory[3].UserName, "Second");
  EXPECT_EQ(platform::kit::WindowsShown(), 0);
}

TEST_F(DataFilesTest, FilterCleaningAnsweredYInUpperCase) {
  PushKeys({0x1559});  // 'Y'
  EXPECT_TRUE(AskFilterCleaned());
  EXPECT_TRUE(FileExists("FILTER.DAT"));
}

// A refusal must leave both the disk and the history in memory as they were, so the shift of the
// entries may happen only after the yes.
TEST_F(DataFilesTest, FilterCleaningRefusedWritesNothing) {
  FilterHistory[1].UserName = "Kept";
  PushKeys({0x316E});  // 'n'
  EXPECT_FALSE(AskFilterCleaned());
  EXPECT_FALSE(FileExists("FILTER.DAT"));
  EXPECT_EQ(FilterHistory[1].UserName, "Kept");
}

TEST_F(DataFilesTest, FilterPromptWindow) {
  ProgramVariant = Variant::Spanish;
  // No key is given, so the exception leaves the call while the prompt is still open and its text
  // and colours can be examined.
  EXPECT_THROW(AskFilterCleaned(), KeyScriptExhausted);
  // The width takes in the trailing blanks, which checks that the shorter Spanish text is padded
  // over the rest of the line.
  EXPECT_EQ(RowText(9, 20, 53), "Limpiar el filtro del ventilador de la CPU           ");
  EXPECT_EQ(RowText(11, 20, 42), "Presione \"Y\" cuando haya sido limpiado    ");
  // A text-mode attribute holds the background in the high half and the foreground in the low
  // half. 0x8F is bright white on black with the blink bit set; 0x4C and 0x4F below are light red
  // and bright white on red.
  EXPECT_EQ(Pc().screen->AttrAt(9, 20), 0x8F);
  EXPECT_EQ(Pc().screen->AttrAt(5, 5), 0x4C);
  EXPECT_EQ(Pc().screen->AttrAt(7, 7), 0x4F);
  EXPECT_TRUE(ScreenContains("Aviso"));
}

// ---- error texts ----------------------------------------------------------------------------

class ErrorTextTest : public DataFilesTest {
 protected:
  void SetUp() override {
    DataFilesTest::SetUp();
    // A usable line starts with its number in the first column. The others are there to be passed
    // over: a leading blank, zero, a number above 65535, a negative one and an empty line. The
    // last line has no line end on purpose.
    WriteFile("ErrText.dat",
              " 5   a comment line is skipped\r\n"
              "1    Flow 1 high\r\n"
              "12\r\n"
              "0    zero is no number\r\n"
              "70000 above a word\r\n"
              "-3   negative\r\n"
              "\r\n"
              "61   Preset counter zero\r\n"
              "5    Flow 3 high");
  }
  platform::PString<255> text;
  bool found = false;
};

TEST_F(ErrorTextTest, FindsTheLineOfTheNumber) {
  text = "old";
  LookupErrorText(found, text, 1);
  EXPECT_TRUE(found);
  EXPECT_EQ(text, "Flow 1 high");
  LookupErrorText(found, text, 61);
  EXPECT_TRUE(found);
  EXPECT_EQ(text, "Preset counter zero");
}

// Number 5 stands in two lines. The first has a blank before it and is a comment, so the search
// must go on to the end of the file and also accept a line without a line end.
TEST_F(ErrorTextTest, TheLastLineCountsAndCommentsDoNot) {
  LookupErrorText(found, text, 5);
  EXPECT_TRUE(found);
  EXPECT_EQ(text, "Flow 3 high");
}

// Found with nothing to say is not the same as not found: the flag is true, and the earlier "old"
// must be replaced by an empty text.
TEST_F(ErrorTextTest, ANumberAloneGivesAnEmptyText) {
  text = "old";
  LookupErrorText(found, text, 12);
  EXPECT_TRUE(found);
  EXPECT_EQ(text, "");
}

TEST_F(ErrorTextTest, AMissingNumberShowsTheBoxAndFindsNothing) {
  PushKeys({platform::kit::kKeyEsc});
  LookupErrorText(found, text, 3);
  EXPECT_FALSE(found);
  // The system-error box with a text puts two Esc back when it closes.
  EXPECT_EQ(Pc().keyboard->Waiting().size(), 2u);
}

TEST_F(ErrorTextTest, TheBoxNamesTheNumber) {
  EXPECT_THROW(LookupErrorText(found, text, 200), KeyScriptExhausted);
  EXPECT_TRUE(ScreenContains("Error nr 200 Text Nr 4"));
}

TEST_F(DataFilesTest, MissingErrorTextFileIsSystemErrorSix) {
  // Starts as true so that the false expected from a failed lookup has to be set by the call. The
  // fixture here writes no ErrText.dat, which is what makes the file missing.
  bool found = true;
  platform::PString<255> text;
  EXPECT_THROW(LookupErrorText(found, text, 1), KeyScriptExhausted);
  EXPECT_TRUE(ScreenContains("SystemError No. 6  Could not open ERRTEXT.DAT"));
}

TEST_F(DataFilesTest, MissingErrorTextFileFindsNothing) {
  bool found = true;
  platform::PString<255> text;
  PushKeys({platform::kit::kKeyEsc});
  LookupErrorText(found, text, 1);
  EXPECT_FALSE(found);
  EXPECT_EQ(Pc().keyboard->Waiting().size(), 1u);  // the box's own Esc
}

// ---- the IU log write -----------------------------------------------------------------------

TEST_F(DataFilesTest, IULogWriteOnAFullDiskShowsTheBoxOnce) {
  TakeIULogImage();
  // A mark in the last of the 8402 bytes. It must still be there in the file written later, so the
  // failed attempt may not clear the image or cut it short.
  IULogImage->Bytes[8401] = 0x44;
  // Sets the free space to 1000 bytes, less than the 8402 the log needs. Further down, -1 lifts
  // the limit again.
  platform::dos::SetDiskFreeOverride(0, 1000);
  IULogChanged = 1;
  PushKeys({platform::kit::kKeyEsc});
  WriteIULog();
  // The changed flag is cleared although nothing was saved, so the full disk is reported once and
  // not again for the same change.
  EXPECT_EQ(IULogChanged, 0);
  EXPECT_FALSE(KeysLeft()) << "the box did not wait for Esc";

  platform::dos::SetDiskFreeOverride(0, -1);
  WriteIULog();
  std::string written = ReadFile("IULOG.DAT");  // a new file gets its name in upper case
  ASSERT_EQ(written.size(), 8402u);
  EXPECT_EQ(ByteAt(written, 8401), 0x44);
}

// Here there is room but the file cannot be created, which is another path to a box. No key is
// pushed, so the box is still on the screen when its text is compared.
TEST_F(DataFilesTest, IULogWriteFailureBox) {
  TakeIULogImage();
  platform::dos::FailNth(platform::dos::DosOp::Create, 1, platform::dos::kAccessDenied);
  EXPECT_THROW(WriteIULog(), KeyScriptExhausted);
  EXPECT_EQ(RowText(6, 6, 23), "Error writing LOGIU.DAT");
}

// ---- a whole directory ----------------------------------------------------------------------

struct TableRef {
  const char* name;
  // Called afresh at each use, because the tables behind pointers may have another address after
  // the restart. An address kept from before must not be used for the comparison.
  std::function<uint8_t*()> bytes;
  std::size_t size;
};

// Every table with a writer, filled with a different pattern each, written, and read back by
// a program started afresh on the same directory.
TEST_F(DataFilesTest, ADirectoryWrittenByTheWritersIsReadBackIdentically) {
  const std::vector<TableRef> tables = {
      {"config", [] { return Bytes(ConfigRecord); }, sizeof(ConfigRecordType)},
      {"users", [] { return Bytes(UserTable); }, sizeof(UserTableType)},
      {"mould page", [] { return Bytes(*MouldPageBuffer); }, sizeof(FormDataFile)},
      {"presets", [] { return Bytes(PresetCounters); }, sizeof(PresetCountersType)},
      {"consumption", [] { return Bytes(*ConsumptionRecord); }, sizeof(ConsumptionRecordType)},
      {"tolerances", [] { return Bytes(ToleranceRecord); }, sizeof(ToleranceRecordType)},
      {"system", [] { return Bytes(SystemRecord); }, sizeof(SystemRecordType)},
      {"servo", [] { return Bytes(ServoParameters); }, sizeof(ServoParametersType)},
      {"PLC event index", [] { return Bytes(machine::PlcEventIndex); }, 2},
      {"PLC fault bits", [] { return Bytes(machine::PreviousFaultBits); }, 20},
      {"PLC event ring", [] { return Bytes(machine::PlcEventRing); }, 401 * 12},
      {"PLC message bits", [] { return Bytes(machine::PreviousMessageBits); }, 64},
      {"IU log", [] { return Bytes(*IULogImage); }, sizeof(IULogImageType)},
      {"PLC config", [] { return Bytes(PlcConfigRecord); }, sizeof(PlcConfigRecordType)},
      {"PLC set values", [] { return Bytes(PlcSetValueRecord); }, sizeof(PlcSetValueRecordType)},
      {"profile", [] { return Bytes(ProfileSettings); }, sizeof(ProfileSettingsType)},
      {"control log", [] { return Bytes(ControlLogParams); }, sizeof(ControlLogParamsType)},
      {"barcodes", [] { return Bytes(BarcodeTextTable); }, sizeof(BarcodeTextTableType)},
      {"multi-position", [] { return Bytes(*MultiPositionTable); }, sizeof(MultiPositionTableType)},
  };
  TakeMouldPageBuffer();
  TakeConsumptionRecord();
  TakeIULogImage();
  TakeMultiPositionTable();
  std::vector<std::string> written;
  for (std::size_t t = 0; t < tables.size(); ++t) {
    uint8_t* b = tables[t].bytes();
    // The table number shifts the pattern: the first table starts with 1, the second with 32. Two
    // tables written to each other's files would therefore not compare equal.
    for (std::size_t i = 0; i < tables[t].size; ++i) b[i] = uint8_t(i * 13 + t * 31 + 1);
  }
  // Bytes the readers or the totals treat by their meaning hold values they keep.
  ToleranceRecord.SetupValue126 = 4;
  ToleranceRecord.SetupValue127 = 9;
  // The pattern would give the bytes 0xF9, 0x06, which is index 1785, far outside the ring of 401
  // entries. 399 lies inside it.
  machine::PlcEventIndex = 399;
  for (int k = 1; k <= 6; ++k) {
    ConsumptionRecord->TotalWeight[k] = platform::Real6(k * 1.25);
    ConsumptionRecord->FaultyWeight[k] = platform::Real6(-k);
    ConsumptionRecord->SecondTotalWeight[k] = platform::Real6(k * 1000);
    ConsumptionRecord->SecondFaultyWeight[k] = platform::Real6(0.5);
    // Pattern bytes would form Reals of any size, and one beyond its bound makes the reader refuse
    // the whole record. The small values here and below stay well within the bounds.
    SystemRecord.FlowCounterFactor[k] = platform::Real6(k * 0.125);
    ToleranceRecord.SetTemperature[k] = platform::Real6(20 + k);
  }
  for (int h = 1; h <= 2; ++h) {
    SystemRecord.HeadTimeOffset[h] = platform::Real6(0.25 * h);
    SystemRecord.HeadTimerCorrection[h] = platform::Real6(-0.5 * h);
    SystemRecord.HeadPresetCorrection[h] = platform::Real6(h);
  }
  for (platform::Real6* t :
       {&ToleranceRecord.FlowAlarmTolerance, &ToleranceRecord.PressureAlarmTolerance,
        &ToleranceRecord.MouldTemperatureAlarmTolerance, &ToleranceRecord.TemperatureAlarmTolerance,
        &ToleranceRecord.ShotTimeTolerance, &ToleranceRecord.WeightAlarmTolerance,
        &ToleranceRecord.WeightWarningTolerance, &ToleranceRecord.FlowWarningTolerance,
        &ToleranceRecord.PressureWarningTolerance,
        &ToleranceRecord.MouldTemperatureWarningTolerance,
        &ToleranceRecord.TemperatureWarningTolerance})
    *t = platform::Real6(12.5);
  // Copied after the last change and before the first writer runs. Taken later, the copies would
  // hide a writer that alters its table in memory.
  for (const TableRef& t : tables)
    written.emplace_back(reinterpret_cast<const char*>(t.bytes()), t.size);

  WriteConfigFile();
  WriteUserFile();
  WriteMouldFile(0);
  WritePresetFile();
  // The consumption file is saved as part of adding a shot. With nothing to add, the totals stay
  // equal to the copy taken above.
  AddShotConsumption(true);  // no weights in this cycle
  WriteToleranceFile();
  WriteSystemFile();
  WriteServoFile();
  WritePlcEventFile();
  WriteIULog();
  WritePlcConfigFile();
  WritePlcSetValueFile();
  WriteProfileSettingsFile();
  WriteControlLogParams();
  WriteBarcodeTextFile();
  WriteMultiPositionFile();

  // A new start on the same files, so that the values compared at the end come from disk and not
  // from memory left over from the writing.
  Restart();
  ReadConfigFile();
  ReadUserFile();
  // Stands in for a direct read of mould file 0: setting up the pages has to leave that page in
  // the buffer, where the comparison looks for it.
  InitMouldPages(MouldPages);
  ReadPresetFile();
  ReadToleranceFile();
  ReadSystemFile();
  ReadConsumptionFile();
  ReadPlcEventFile();
  ReadProfileSettingsFile();
  ReadBarcodeTextFile();
  ReadIULog();
  ReadMultiPositionFile();
  ReadServoFile();
  ReadPlcConfigFile();
  ReadPlcSetValueFile();
  ReadControlLogParams();
  EXPECT_FALSE(ScreenContains("ikke laest"));
  EXPECT_TRUE(Pc().speaker->Tones().empty());
  // Each string is built with an explicit size, so zero bytes inside a table do not end the
  // comparison early. The name tells which table differs.
  for (std::size_t t = 0; t < tables.size(); ++t)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(tables[t].bytes()), tables[t].size),
              written[t])
        << tables[t].name;
}

}  // namespace
