// The collector's data record files: the common reading and writing of one-record files
// with their missing-data behaviour, and the files whose records no other module holds:
// user codes ("Bruger.dat", stored scrambled), the filter-cleaning history ("FILTER.DAT"),
// the error texts ("ErrText.dat"), the tables of the separately loaded units (IU log image,
// PLC configuration, PLC set values, profile settings, control-log parameters), the barcode
// texts, the PLC display definitions and the multi-position table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"

namespace services {

// ---- the one-record pattern -------------------------------------------------------------

// Reads the first record of the file into the table: opened for reading and writing, so a
// write-protected file fails; a file shorter than the record fails, a longer one gives its
// first record. Result 0, or the I/O error number; the table is then as the failed read
// left it.
int ReadRecord(std::string_view fileName, void* table, uint32_t size);
// The whole reading pattern: on failure the table is zeroed and the missing-data message is
// shown with the wait for Enter. True when the file was read.
bool ReadRecordFile(std::string_view fileName, void* table, uint32_t size,
                    std::string_view message);
// An empty line, the message and a line end at the cursor, then one line is read from the
// keyboard (the wait for Enter).
void ShowMissingDataMessage(std::string_view message);
// Saves the record as the whole file; false when any step failed (most callers do not
// look), and the old file is then as it was.
bool WriteRecordFile(std::string_view fileName, const void* table, uint32_t size);
// Writes the record over the start of the existing file, which keeps its length and the
// bytes beyond the record; false when the file is missing or a step failed.
bool WriteRecordInto(std::string_view fileName, const void* table, uint32_t size);
// Adds to bytes what the file holds beyond the offset: nothing when it is no longer, or is
// missing; false when it is there but cannot be read.
bool ReadBytesBeyond(std::string_view fileName, uint32_t offset, std::string& bytes);
// The I/O error of the first write of a data file (by the writers of this module and of
// the record modules on it) that failed since the last clear, 0 when none did, and the name
// of its file. The writers go on after a failure, as the collector always has; a program that
// must know whether its files were written looks here.
int FirstSaveError(std::string& fileName);
void ClearSaveErrors();

// ---- records ------------------------------------------------------------------------------

#pragma pack(push, 1)

// One user of the setup screens (entries 0..10, the index is the user number; user 0, the
// supervisor, has every right). The code is never kept in the clear: only 8 bytes of the key
// derived from it and the user number (cycle/setup/users.h).
struct UserRecord {
  uint8_t CodeHash[8];
  uint8_t CodeSet;        // 0 no code, 1 its old form, 2 its stored form
  uint8_t SetupRight;     // non-zero: the user may change the setup screens
  uint8_t MouldsRight;    // ... the moulds
  uint8_t CountersRight;  // ... the counters
  uint8_t UsersRight;     // ... the users
  uint8_t PlcPageRight;   // non-zero: the user may open the PLC display page
  platform::PString<35> Name;
};

// One filter cleaning.
struct FilterRecord {
  platform::PString<24> UserName;
  uint16_t Day;  // DayNumber of the cleaning
};

template <std::size_t N>
struct OpaqueRecord {
  uint8_t Bytes[N];
};

// One PLC display value's definition: its coding and the bytes of the PLC display page.
struct PlcDisplayDefinition {
  uint8_t PageBytes[40];
  uint8_t Coding;  // 0 BCD with exponent, 1 raw word, 2 word divided by 10
  uint8_t PageByte41;
};

struct MultiPositionEntry {
  uint16_t Position;  // 0 = free entry
  uint16_t Mould;
  uint8_t SetupBytes[25];
};

#pragma pack(pop)

using UserTableType = platform::Array<UserRecord, 0, 10>;
// Newest first.
using FilterHistoryType = platform::Array<FilterRecord, 1, 3>;
using IULogImageType = OpaqueRecord<8402>;
using PlcConfigRecordType = OpaqueRecord<5247>;
using PlcSetValueRecordType = OpaqueRecord<540>;
using ProfileSettingsType = OpaqueRecord<235>;
using ControlLogParamsType = OpaqueRecord<156>;
// Four lists (1..4) of 21 texts (0..20) of at most 15 characters.
using BarcodeTextTableType = platform::Array<platform::Array<platform::PString<15>, 0, 20>, 1, 4>;
using PlcDisplayDefinitionTable = platform::Array<PlcDisplayDefinition, 1, 11>;
using MultiPositionTableType = platform::Array<MultiPositionEntry, 1, 40>;

static_assert(offsetof(UserRecord, CodeHash) == 0);
static_assert(offsetof(UserRecord, CodeSet) == 8);
static_assert(offsetof(UserRecord, SetupRight) == 9);
static_assert(offsetof(UserRecord, MouldsRight) == 10);
static_assert(offsetof(UserRecord, CountersRight) == 11);
static_assert(offsetof(UserRecord, UsersRight) == 12);
static_assert(offsetof(UserRecord, PlcPageRight) == 13);
static_assert(offsetof(UserRecord, Name) == 14);
static_assert(sizeof(UserRecord) == 50);
static_assert(sizeof(UserTableType) == 550);
static_assert(offsetof(FilterRecord, UserName) == 0);
static_assert(offsetof(FilterRecord, Day) == 25);
static_assert(sizeof(FilterRecord) == 27);
static_assert(sizeof(FilterHistoryType) == 81);
static_assert(sizeof(IULogImageType) == 8402);
static_assert(sizeof(PlcConfigRecordType) == 5247);
static_assert(sizeof(PlcSetValueRecordType) == 540);
static_assert(sizeof(ProfileSettingsType) == 235);
static_assert(sizeof(ControlLogParamsType) == 156);
static_assert(sizeof(BarcodeTextTableType) == 1344);
static_assert(offsetof(PlcDisplayDefinition, PageBytes) == 0);
static_assert(offsetof(PlcDisplayDefinition, Coding) == 40);
static_assert(offsetof(PlcDisplayDefinition, PageByte41) == 41);
static_assert(sizeof(PlcDisplayDefinition) == 42);
static_assert(sizeof(PlcDisplayDefinitionTable) == 462);
static_assert(offsetof(MultiPositionEntry, Position) == 0);
static_assert(offsetof(MultiPositionEntry, Mould) == 2);
static_assert(offsetof(MultiPositionEntry, SetupBytes) == 4);
static_assert(sizeof(MultiPositionEntry) == 29);
static_assert(sizeof(MultiPositionTableType) == 1160);

// ---- tables -------------------------------------------------------------------------------

extern UserTableType& UserTable;
// The user of the setup screens, 0..10 (kept by the separately loaded units).
extern uint16_t& CurrentUser;
extern FilterHistoryType& FilterHistory;
extern PlcConfigRecordType& PlcConfigRecord;
extern PlcSetValueRecordType& PlcSetValueRecord;
extern ProfileSettingsType& ProfileSettings;
extern ControlLogParamsType& ControlLogParams;
extern BarcodeTextTableType& BarcodeTextTable;
extern PlcDisplayDefinitionTable& PlcDisplayDefinitions;

// Heap blocks, nil until taken (the collector at start-up); the readers and writers take
// them themselves when a program has not. Take... answers false when the heap cannot hold
// the block.
extern IULogImageType*& IULogImage;
extern MultiPositionTableType*& MultiPositionTable;
bool TakeIULogImage();
bool TakeMultiPositionTable();

// Set by the separately loaded units when the IU log image must be written.
extern uint8_t& IULogChanged;
// Set to 1 when the system, tolerance, PLC configuration or mould page 0 is read again;
// read by the separately loaded units.
extern uint16_t& RecordsReloaded;

// The scrambling constant of "Bruger.dat" (setting USER_FILE_KEY, default 0A5h).
uint8_t UserFileKey();

// ---- readers and writers ----------------------------------------------------------------

// A file that is missing, unreadable or without one whole record gives the missing-data
// message and an empty table.
void ReadUserFile();
// Writes the table scrambled and reads it back.
void WriteUserFile();
void ReadIULog();          // also clears IULogChanged
void WriteIULog();         // error box on failure; clears IULogChanged
void ReadPlcConfigFile();  // also sets RecordsReloaded
void WritePlcConfigFile();
void ReadPlcSetValueFile();
void WritePlcSetValueFile();
void ReadProfileSettingsFile();  // a failed read leaves byte 0 at 1
void WriteProfileSettingsFile();
void ReadControlLogParams();
void WriteControlLogParams();
void ReadBarcodeTextFile();
void WriteBarcodeTextFile();
// Also clears the PLC display values and both F5 switches.
void ReadSideConfigFile();
void ReadMultiPositionFile();
void WriteMultiPositionFile();

// Asks the operator to confirm the filter cleaning; 'J' or 'Y' records it (newest first,
// with the current user and today) in "FILTER.DAT" and answers true.
bool AskFilterCleaned();

// One line of "ErrText.dat": true for a numbered line (number 1..65535 up to the first blank;
// a line that begins with a blank is none), its text from column 6 on (at most 255
// characters). Shared by every lookup of the file.
bool ParseErrorTextLine(std::string_view line, uint16_t& number, std::string_view& text);
// The text of an error number from "ErrText.dat"; Found false (after a message box) when the
// file is missing or holds no line of the number.
void LookupErrorText(bool& Found, platform::PString<255>& text, uint8_t number);

}  // namespace services
