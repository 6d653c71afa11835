// The setup screens of the records: one entry form a record part, every value under its
// field name, drawn from a table of the screen's fields. A screen edits copies of its
// records; it is read-only for a user without the screen's right. Esc after a change asks
// "Save changes (Y/N)?": Y, J or S puts the copies back and writes each changed record with
// its file's writer, any other key drops them. A value typed into the field Esc is given in
// counts as a change, as one left with Enter does.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/setup/users.h"
#include "services/variant.h"

namespace cycle {

// What a value of a screen is. A heading is no value: it names the columns of the lines
// below it (their numbers, 1..count).
enum class SetupKind : uint8_t { Heading, Byte, Word, Integer, LongInt, Real, Text, OffOn, Choice };

// The names of a choice's values: value v is named by texts[v]; a larger value by
// texts[others], or "-" when others is -1. Space and +/- step through the list.
struct ValueTexts {
  std::span<const services::VariantText> texts;
  int8_t others = -1;
};

// One line of a screen's table (one column of an entry, in the entry layout).
struct SetupField {
  services::VariantText name{};
  SetupKind kind = SetupKind::Byte;
  uint16_t offset = 0;                // of the (first) value in its record
  std::string_view picture{};         // numbers: "9999", "99.99" (its width and decimals)
  double low = 0, high = 0;           // the range; (0, 0): none
  const ValueTexts* texts = nullptr;  // a choice
  uint8_t length = 0;                 // a text: the n of its String[n]
  uint8_t count = 1;                  // values in the line, one a column
  uint16_t stride = 0;                // bytes from one of them to the next
  uint8_t record = 0;                 // which of the screen's records
};

// A record a screen edits and the writer of its file.
struct SetupRecord {
  void* data;
  std::size_t size;
  void (*write)();
};

// The copies a screen edits, in the order its records were given.
using SetupCopies = std::vector<std::vector<uint8_t>>;

// A check over the whole screen when the operator saves; false refuses the save with the
// message (row 25, a tone) and the edit goes on.
using SetupCheck = bool (*)(const SetupCopies& copies, std::string& message);

// A question over the whole screen once the check has passed, with the records as they
// stand before the save: a text asks it on row 25 (Y saves, any other key goes back to the
// edit); "" asks nothing.
using SetupQuestion = std::string (*)(const SetupCopies& copies,
                                      std::span<const SetupRecord> records);

// A key a screen adds: its routine may change the copies; the form is drawn from them again.
struct SetupCommand {
  uint16_t keyWord;
  void (*run)(SetupCopies& copies);
};

enum class SetupLayout : uint8_t {
  Lines,    // a line a field: its name at the left, its values in columns
  Entries,  // a row an entry: its number, then the fields under their names
};

struct SetupScreen {
  services::VariantText header{};
  uint16_t topic = 0;  // help topic of every field
  UserRight right = UserRight::Setup;
  std::span<const SetupField> fields{};
  SetupLayout layout = SetupLayout::Lines;
  // Lines: the values from this column, columnWidth apart.
  int valueColumn = 36, columnWidth = 9;
  // Entries: so many entries, entryStride bytes apart, numbered from firstNumber, perPage a
  // page (PgUp, PgDn).
  uint16_t entries = 1, entryStride = 0, firstNumber = 1, perPage = 20;
  services::VariantText note{};  // a line under the table, e.g. when its settings act
  SetupCheck check = nullptr;
  SetupQuestion question = nullptr;
  std::span<const SetupCommand> commands{};
};

// True when the operator's copy of the record (record.size bytes) differs from it.
bool CopyChanged(const SetupRecord& record, const void* copy);
// A changed copy goes back into its record, and the record to its file.
void SaveCopy(const SetupRecord& record, const void* copy);

// Runs the screen until Esc. True when it wrote. A command that changes the copies of a
// read-only screen changes nothing: its copies are never saved.
bool RunSetupScreen(const SetupScreen& screen, std::span<const SetupRecord> records);
inline bool RunSetupScreen(const SetupScreen& screen, std::initializer_list<SetupRecord> records) {
  return RunSetupScreen(screen, std::span<const SetupRecord>(records.begin(), records.size()));
}

}  // namespace cycle
