/*
 * Loads and saves the fixed-size data tables, keeps them in one shared state block, and also runs
 * the filter-cleaning prompt and the error-text lookup. Most tables follow one pattern: a file
 * holds a single record that is the table's image, a failed read zeroes the table and waits for
 * the operator, and a failed write is remembered for FirstSaveError. I/O checking is off during
 * file work, so errors come from IOResult, which is emptied before a file is opened so that an
 * older error is not counted against it. Two large tables live on the heap and are allocated on
 * first use. The user codes differ: they are stored with a byte offset and read back after each
 * successful save.
 */
#include "services/data_files.h"

#include <cstring>
#include <string>

#include "cycle/config_flags.h"
#include "machine/plc_values.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace services {

namespace dos = platform::dos;
namespace kit = platform::kit;

namespace {

// One block behind the references further down, so a change through a public name such as
// UserTable and one through files-> reach the same storage.
struct DataFilesState {
  UserTableType userTable;
  uint16_t currentUser = 0;
  FilterHistoryType filterHistory;
  PlcConfigRecordType plcConfig;
  PlcSetValueRecordType plcSetValues;
  ProfileSettingsType profileSettings;
  ControlLogParamsType controlLogParams;
  BarcodeTextTableType barcodeTexts;
  PlcDisplayDefinitionTable plcDisplayDefinitions;
  // Null until TakeIULogImage or HeapBlock allocates it; the same holds for multiPositionTable.
  IULogImageType* iuLogImage = nullptr;
  MultiPositionTableType* multiPositionTable = nullptr;
  uint8_t iuLogChanged = 0;
  uint16_t recordsReloaded = 0;
  // 0 means that no save has failed since ClearSaveErrors; firstSaveName has a meaning only when
  // this is not 0.
  int firstSaveError = 0;
  std::string firstSaveName;
};
platform::Global<DataFilesState> files;

// The missing-data messages are Danish in both variants.
constexpr std::string_view kUserMessage = "Bruger koder ikke laest / er slettet (BRUGER.DAT)";
constexpr std::string_view kIULogMessage = "Log data ikke laest / er slettet (IULog.DAT)";
constexpr std::string_view kPlcConfigMessage =
    "Plc konfigurerings data ikke laest / er slettet (PLCBCONF.DAT)";
constexpr std::string_view kPlcSetValueMessage =
    "Plc boer vaerdi data ikke laest / er slettet (PLCBOER.DAT)";
constexpr std::string_view kProfileMessage =
    "Profil indstilling ikke laest / er slettet (DBINDS.DAT)";
constexpr std::string_view kControlLogMessage =
    "ctrllog parametre ikke laest / er slettet (CTRLLP.DAT)";
constexpr std::string_view kBarcodeMessage =
    "Stregkode Tekster data ikke laest / er slettet (STREGK.DAT)";
constexpr std::string_view kSideConfigMessage =
    "Side 1 konfigurerings data ikke laest / er slettet (SIDECONF.DAT)";
constexpr std::string_view kMultiPositionMessage =
    " FlerPladsTabel ikke laest / er slettet (FLERPLAS.DAT)";

struct DataFilesTexts {
  VariantText iuLogWriteError;
  VariantText filterHeader;
  VariantText filterLine1;
  VariantText filterLine2;
};
const DataFilesTexts kTexts = {
    {"Error writing LOGIU.DAT", "Error writing LOGIU.DAT"},
    {" Warning ", "Aviso    "},
    {"Time has come to clean the filter in front of the fan",
     "Limpiar el filtro del ventilador de la CPU           "},
    {"Press \"Y\" when the filter has been cleaned",
     "Presione \"Y\" cuando haya sido limpiado    "},
};

// ReadUserFile reads at most this many records into rows 0 to 10, and WriteUserFile writes exactly
// this many from a copy of the table, so the count must match the number of rows in UserTableType.
constexpr uint32_t kUserRecords = 11;

// A file left open by a failed step is closed, so no handle is lost; the I/O state is
// clean afterwards.
template <class F>
void CloseQuietly(F& f) {
  // After a normal Close the mode is none of these three, so a second call only empties IOResult.
  // Callers must take their own error code first, because it is lost here.
  if (f.mode == dos::kFmInput || f.mode == dos::kFmOutput || f.mode == dos::kFmInOut) {
    dos::IOResult();
    dos::Close(f);
  }
  dos::IOResult();
}

// The data files are read and written with I/O checking off: every step's failure is taken
// from IOResult, never by ending the program.
struct NoIOChecks {
  // The initializer runs before the constructor body, so the old setting is captured before
  // checking goes off. Restoring that value, not simply true, lets guards nest: ReadUserFile
  // called from WriteUserFile leaves checking off for its caller.
  bool saved = dos::IOChecking;
  NoIOChecks() { dos::IOChecking = false; }
  ~NoIOChecks() { dos::IOChecking = saved; }
};

// Opens an existing record file for reading and writing, whatever FileMode says.
void ResetReadWrite(dos::File& f, uint32_t recSize) {
  // FileMode is global and affects later opens too, so it is put back right after the Reset. Since
  // the mode is read and write, a file that may not be written fails to open even if the caller
  // only reads it.
  uint8_t saved = dos::FileMode;
  dos::FileMode = 2;
  dos::Reset(f, recSize);
  dos::FileMode = saved;
}

// The result of a save: true when the file was written, else the failure is kept for
// FirstSaveError (the first since the last clear).
bool Saved(std::string_view fileName, int error) {
  if (error == 0) return true;
  // Later failures leave the first error and its name in place, so the pair always belongs to the
  // same save.
  if (files->firstSaveError == 0) {
    files->firstSaveError = error;
    files->firstSaveName = std::string(fileName);
  }
  return false;
}

// Returns the block, allocating it if this is the first use. The dereference at the end relies on
// FatalOutOfMemory not returning.
template <class T>
T& HeapBlock(T*& block) {
  if (!block) block = platform::NewRecord<T>();
  if (!block) FatalOutOfMemory();
  return *block;
}

}  // namespace

UserTableType& UserTable = files->userTable;
uint16_t& CurrentUser = files->currentUser;
FilterHistoryType& FilterHistory = files->filterHistory;
PlcConfigRecordType& PlcConfigRecord = files->plcConfig;
PlcSetValueRecordType& PlcSetValueRecord = files->plcSetValues;
ProfileSettingsType& ProfileSettings = files->profileSettings;
ControlLogParamsType& ControlLogParams = files->controlLogParams;
BarcodeTextTableType& BarcodeTextTable = files->barcodeTexts;
PlcDisplayDefinitionTable& PlcDisplayDefinitions = files->plcDisplayDefinitions;
IULogImageType*& IULogImage = files->iuLogImage;
MultiPositionTableType*& MultiPositionTable = files->multiPositionTable;
uint8_t& IULogChanged = files->iuLogChanged;
uint16_t& RecordsReloaded = files->recordsReloaded;

// Unlike HeapBlock, this reports a lack of memory to the caller instead of ending the program.
// Repeated calls keep the block and its contents.
bool TakeIULogImage() {
  if (!IULogImage) IULogImage = platform::NewRecord<IULogImageType>();
  return IULogImage != nullptr;
}

bool TakeMultiPositionTable() {
  if (!MultiPositionTable) MultiPositionTable = platform::NewRecord<MultiPositionTableType>();
  return MultiPositionTable != nullptr;
}

// ---- the one-record pattern -------------------------------------------------------------

int ReadRecord(std::string_view fileName, void* table, uint32_t size) {
  // Returns 0 or the I/O error code. One IOResult after the whole chain covers open, read and
  // close. The record size is the table size, so a shorter file fails, while bytes after the first
  // record of a longer file are ignored. After an error the table's contents are not to be relied
  // on; callers clear it.
  NoIOChecks noChecks;
  dos::IOResult();
  dos::File f;
  dos::Assign(f, fileName);
  ResetReadWrite(f, size);
  dos::BlockRead(f, table, 1);
  dos::Close(f);
  int error = dos::IOResult();
  CloseQuietly(f);
  return error;
}

void ShowMissingDataMessage(std::string_view message) {
  // Holds the program until the operator presses Enter, so every failed read of a table stops here
  // once.
  kit::WriteLn();
  kit::WriteLn(message);
  kit::ReadLn();
}

bool ReadRecordFile(std::string_view fileName, void* table, uint32_t size,
                    std::string_view message) {
  if (ReadRecord(fileName, table, size) == 0) return true;
  // The table is cleared as raw bytes, so this may be used only for plain record types for which
  // all zeros is a valid state. A table that needs other defaults calls ReadRecord itself, as
  // ReadProfileSettingsFile does.
  std::memset(table, 0, size);
  ShowMissingDataMessage(message);
  return false;
}

bool WriteRecordFile(std::string_view fileName, const void* table, uint32_t size) {
  NoIOChecks noChecks;
  dos::IOResult();
  dos::File f;
  dos::Assign(f, fileName);
  // Rewrite starts the file anew, so nothing beyond this one record remains; WriteRecordInto is
  // the variant that keeps what follows.
  dos::Rewrite(f, size);
  dos::BlockWrite(f, table, 1);
  dos::Close(f);
  const int error = dos::IOResult();
  CloseQuietly(f);
  return Saved(fileName, error);
}

bool WriteRecordInto(std::string_view fileName, const void* table, uint32_t size) {
  NoIOChecks noChecks;
  dos::IOResult();
  dos::File f;
  dos::Assign(f, fileName);
  // Opens the existing file instead of recreating it and overwrites only the first size bytes.
  // Data after them stays, and a file that does not exist is a failed save, not a new file.
  ResetReadWrite(f, size);
  dos::BlockWrite(f, table, 1);
  dos::Close(f);
  const int error = dos::IOResult();
  CloseQuietly(f);
  return Saved(fileName, error);
}

// Appends to bytes whatever the file holds from offset on. With offset 130 and a file of 200
// bytes, 70 bytes are added; a file of 130 bytes or fewer adds none. A missing file counts as
// success with nothing to add. When the result is false, bytes may already have grown.
bool ReadBytesBeyond(std::string_view fileName, uint32_t offset, std::string& bytes) {
  NoIOChecks noChecks;
  dos::IOResult();
  dos::File f;
  dos::Assign(f, fileName);
  uint8_t saved = dos::FileMode;
  // Read-only is enough here, so a write-protected file can still be read.
  dos::FileMode = 0;
  dos::Reset(f, 1);
  dos::FileMode = saved;
  int error = dos::IOResult();
  if (error == dos::kFileNotFound) return true;
  if (error == 0) {
    const int32_t size = dos::FileSize(f);
    if (size > static_cast<int32_t>(offset)) {
      // What the caller already collected is kept; the new bytes go in behind it.
      const std::size_t at = bytes.size();
      bytes.resize(at + static_cast<std::size_t>(size - static_cast<int32_t>(offset)));
      dos::Seek(f, static_cast<int32_t>(offset));
      dos::BlockRead(f, bytes.data() + at, static_cast<uint32_t>(bytes.size() - at));
    }
    dos::Close(f);
    error = dos::IOResult();
  }
  CloseQuietly(f);
  return error == 0;
}

int FirstSaveError(std::string& fileName) {
  fileName = files->firstSaveName;
  return files->firstSaveError;
}

void ClearSaveErrors() {
  files->firstSaveError = 0;
  files->firstSaveName.clear();
}

// ---- user codes ---------------------------------------------------------------------------

uint8_t UserFileKey() {
  return static_cast<uint8_t>(platform::pc().SettingNumber("USER_FILE_KEY", 0xA5, 0, 255));
}

// Reads record by record so that a file with fewer than 11 users is accepted. With three whole
// records, rows 0 to 2 are filled and rows 3 to 10 are cleared. Any I/O error, including a broken
// last record, clears the whole table and shows the message.
void ReadUserFile() {
  NoIOChecks noChecks;
  const uint8_t key = UserFileKey();
  dos::IOResult();
  dos::File f;
  dos::Assign(f, "Bruger.dat");
  ResetReadWrite(f, sizeof(UserRecord));
  int errors = dos::IOResult();
  uint32_t reached = 0;
  if (errors == 0) {
    for (uint32_t i = 0; i < kUserRecords; ++i) {
      if (dos::Eof(f)) break;
      dos::BlockRead(f, &UserTable[i], 1);
      // Codes are summed, not overwritten, so an error in one record is still seen after a later
      // step succeeds.
      errors += dos::IOResult();
      reached = i + 1;
    }
    dos::Close(f);
    errors += dos::IOResult();
    CloseQuietly(f);
    // A file that is there without one whole record (what a save cut off used to leave)
    // holds no user: read as a file that failed, so the operator is told.
    if (errors == 0 && reached == 0) errors = dos::kReadPastEnd;
  }
  auto* bytes = reinterpret_cast<uint8_t*>(&UserTable);
  // Undoes the addition made by WriteUserFile, modulo 256: with a key of 10, a byte of 250 is
  // stored as 4 and 4 - 10 gives 250 again. Rows that were not read are shifted as well, so they
  // must be cleared after this loop, not before.
  for (std::size_t i = 0; i < sizeof(UserTableType); ++i) bytes[i] = uint8_t(bytes[i] - key);
  // Entries a short file does not reach hold no user and no right.
  for (uint32_t i = reached; i < kUserRecords; ++i) UserTable[i] = UserRecord{};
  if (errors != 0) {
    UserTable = UserTableType{};
    ShowMissingDataMessage(kUserMessage);
  }
}

void WriteUserFile() {
  NoIOChecks noChecks;
  const uint8_t key = UserFileKey();
  // The key is added to a copy, so the table in use stays readable during the save and after a
  // failed one.
  UserTableType stored = UserTable;
  auto* bytes = reinterpret_cast<uint8_t*>(&stored);
  for (std::size_t i = 0; i < sizeof(UserTableType); ++i) bytes[i] = uint8_t(bytes[i] + key);
  dos::IOResult();
  dos::File f;
  dos::Assign(f, "Bruger.dat");
  dos::Rewrite(f, sizeof(UserRecord));
  dos::BlockWrite(f, &stored, kUserRecords);
  dos::Close(f);
  // The error is taken before CloseQuietly, which would discard it.
  const bool written = Saved("Bruger.dat", dos::IOResult());
  CloseQuietly(f);
  // Read back what went to disk; after a failed write the table in memory stays as it is
  // rather than being replaced by an old or broken file.
  if (written) ReadUserFile();
}

// ---- tables of the separately loaded units ------------------------------------------------

void ReadIULog() {
  ReadRecordFile("IULog.dat", &HeapBlock(IULogImage), sizeof(IULogImageType), kIULogMessage);
  IULogChanged = 0;
}

// Besides being kept for FirstSaveError, a failure is shown to the operator at once. The write is
// tried only if the file could be created.
void WriteIULog() {
  NoIOChecks noChecks;
  IULogImageType& image = HeapBlock(IULogImage);
  dos::IOResult();
  dos::File f;
  dos::Assign(f, "IULog.dat");
  dos::Rewrite(f, sizeof(IULogImageType));
  int error = dos::IOResult();
  if (error == 0) {
    dos::BlockWrite(f, &image, 1);
    dos::Close(f);
    error = dos::IOResult();
  }
  CloseQuietly(f);
  const bool written = Saved("IULog.dat", error);
  if (!written) ShowErrorBox(kTexts.iuLogWriteError());
  IULogChanged = 0;
}

void ReadPlcConfigFile() {
  // Set before the read, so a reload is marked even when it fails and leaves a zeroed table.
  RecordsReloaded = 1;
  ReadRecordFile("PlcBConf.dat", &PlcConfigRecord, sizeof(PlcConfigRecord), kPlcConfigMessage);
}

void WritePlcConfigFile() {
  WriteRecordFile("PlcBConf.dat", &PlcConfigRecord, sizeof(PlcConfigRecord));
}

void ReadPlcSetValueFile() {
  ReadRecordFile("PlcBoer.dat", &PlcSetValueRecord, sizeof(PlcSetValueRecord), kPlcSetValueMessage);
}

void WritePlcSetValueFile() {
  WriteRecordFile("PlcBoer.dat", &PlcSetValueRecord, sizeof(PlcSetValueRecord));
}

void ReadProfileSettingsFile() {
  if (ReadRecord("DbInds.dat", &ProfileSettings, sizeof(ProfileSettings)) == 0) return;
  ProfileSettings = ProfileSettingsType{};
  // The defaults are not all zero: byte 0 starts at 1, which is why the general ReadRecordFile is
  // not used here.
  ProfileSettings.Bytes[0] = 1;
  ShowMissingDataMessage(kProfileMessage);
}

void WriteProfileSettingsFile() {
  WriteRecordFile("DbInds.dat", &ProfileSettings, sizeof(ProfileSettings));
}

void ReadControlLogParams() {
  ReadRecordFile("CtrlLP.dat", &ControlLogParams, sizeof(ControlLogParams), kControlLogMessage);
}

void WriteControlLogParams() {
  WriteRecordFile("CtrlLP.dat", &ControlLogParams, sizeof(ControlLogParams));
}

// ---- tables of the resident code ----------------------------------------------------------

void ReadBarcodeTextFile() {
  ReadRecordFile("StregK.dat", &BarcodeTextTable, sizeof(BarcodeTextTable), kBarcodeMessage);
}

void WriteBarcodeTextFile() {
  WriteRecordFile("StregK.dat", &BarcodeTextTable, sizeof(BarcodeTextTable));
}

void ReadSideConfigFile() {
  ReadRecordFile("SideConf.dat", &PlcDisplayDefinitions, sizeof(PlcDisplayDefinitions),
                 kSideConfigMessage);
  // The switches and display values are reset on every read, successful or not, so none set under
  // the earlier definitions stays in use.
  cycle::F5Switch = 0;
  cycle::F5SwitchAux = 0;
  machine::PlcDisplayValues = {};
}

void ReadMultiPositionFile() {
  ReadRecordFile("FlerPlas.dat", &HeapBlock(MultiPositionTable), sizeof(MultiPositionTableType),
                 kMultiPositionMessage);
}

void WriteMultiPositionFile() {
  WriteRecordFile("FlerPlas.dat", &HeapBlock(MultiPositionTable), sizeof(MultiPositionTableType));
}

// ---- filter cleaning ------------------------------------------------------------------------

bool AskFilterCleaned() {
  NoIOChecks noChecks;
  kit::WindowPtr w =
      kit::MakeWindow(5, 5, 75, 15, true, true, false, 0x4F, 0x4C, 0x4E, kTexts.filterHeader());
  if (!w || !kit::DisplayWindow(w)) FatalOutOfMemory();
  kit::FastWrite(kTexts.filterLine1(), 9, 20, 0x8F);
  kit::FastWrite(kTexts.filterLine2(), 11, 20, 0x8F);
  char c = platform::UpCase(kit::ReadKey());
  bool cleaned = c == 'J' || c == 'Y';
  if (cleaned) {
    // The history holds the last three cleanings, newest in entry 1. The oldest must be
    // overwritten first; in the opposite order entry 1 would be copied into all three.
    FilterHistory[3] = FilterHistory[2];
    FilterHistory[2] = FilterHistory[1];
    FilterHistory[1] = FilterRecord{};
    // CurrentUser is the row of UserTable whose name is recorded, cut to 24 characters.
    FilterHistory[1].UserName = UserTable[CurrentUser].Name.view().substr(0, 24);
    FilterHistory[1].Day = kit::Today();
    dos::IOResult();
    dos::File f;
    dos::Assign(f, "FILTER.DAT");
    dos::Rewrite(f, sizeof(FilterRecord));
    for (int i = 1; i <= 3; ++i) dos::BlockWrite(f, &FilterHistory[i], 1);
    dos::Close(f);
    CloseQuietly(f);
  }
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
  return cleaned;
}

// ---- error texts --------------------------------------------------------------------------

bool ParseErrorTextLine(std::string_view line, uint16_t& number, std::string_view& text) {
  // Accepts a line that starts with a number above 0 in column 1. "12   Pump" gives number 12 and
  // text "Pump"; a line without a blank is taken whole as the number and has an empty text. The
  // returned text is a view into line, so it must be used or copied while that string lives. On
  // false both outputs are left alone.
  if (!line.empty() && line[0] == ' ') return false;
  uint16_t value = 0;
  int code = 0;
  platform::Val(line.substr(0, line.find(' ')), value, code);
  if (code != 0 || value == 0) return false;
  number = value;
  // The number and its blanks fill columns 1 to 5.
  text = line.size() > 5 ? line.substr(5, 255) : std::string_view{};
  return true;
}

// Searches the file from the top, and the first line with the wanted number wins if a number
// occurs twice. When the file cannot be opened or the number is not in it, a system error box
// appears, Found is false and text keeps its old value.
void LookupErrorText(bool& Found, platform::PString<255>& text, uint8_t number) {
  NoIOChecks noChecks;
  Found = true;
  dos::IOResult();
  dos::TextFile f;
  dos::Assign(f, "ErrText.dat");
  dos::Reset(f);
  if (dos::IOResult() != 0) {
    CloseQuietly(f);
    ShowSystemError(6);
    Found = false;
    return;
  }
  int numberedLines = 0;
  for (;;) {
    std::string line;
    bool atEnd = dos::Eof(f);
    if (!atEnd) dos::ReadLn(f, line);
    // A read error ends the search just as the end of the file does, and the number then counts as
    // not found.
    if (atEnd || dos::IOResult() != 0) break;
    uint16_t value = 0;
    std::string_view lineText;
    if (!ParseErrorTextLine(line, value, lineText)) continue;
    ++numberedLines;
    if (value == number) {
      // Copied into the caller's string here, because lineText points into line, which is gone
      // after this pass of the loop.
      text = lineText;
      dos::Close(f);
      CloseQuietly(f);
      return;
    }
  }
  dos::Close(f);
  CloseQuietly(f);
  // The box names the number asked for and how many numbered texts the file holds.
  ShowSystemErrorText(
      7, "Error nr " + std::to_string(number) + " Text Nr " + std::to_string(numberedLines));
  Found = false;
}

}  // namespace services
