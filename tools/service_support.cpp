/*
 * Turns fields of a shot record into table cells and spreadsheet values, and supplies the
 * pick-list tables and small windows of the service units. A column number leads through
 * ColumnFieldTable to a kind and an offset; the raw bytes there become plain text, which is then
 * padded for the table or quoted for CSV. Headings and rows take the same column list and cell
 * width, which is what keeps them aligned.
 */
#include "tools/service_support.h"

#include <cstring>

#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/format.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tools/service_main.h"
#include "tools/service_tables.h"

namespace tools {

namespace kit = platform::kit;
using services::VariantText;

namespace {
// Owns the memory that help::ErrorTextTable points into, so whatever resizes or clears the vector
// must set that pointer anew.
struct SupportState {
  std::vector<uint8_t> errorTexts;
};
platform::Global<SupportState> support;

const VariantText kAnyKey = {"Press any key", "Pulse una tecla"};
constexpr uint8_t kNoticeAttr = 0x1F, kNoticeHeaderAttr = 0x1E;
constexpr int kDefaultColumns[kChosenColumnsMax] = {1, 2, 3, 8, 40, 41};

// Copies the bytes instead of casting the pointer, because the offset need not be aligned for T.
// Nothing checks the offset or the type: the column table must name a kind that matches the field.
template <class T>
T FieldAt(const cycle::ShotLogRecord& r, uint16_t offset) {
  T value;
  std::memcpy(&value, reinterpret_cast<const uint8_t*>(&r) + offset, sizeof value);
  return value;
}

// Only pads, never cuts: "12345" gets five blanks in front, while a text longer than the cell
// stays whole and pushes the rest of its row to the right.
std::string RightAligned(std::string text) {
  if (text.size() < std::size_t(kCellWidth)) text.insert(0, kCellWidth - text.size(), ' ');
  return text;
}

// A field of a CSV line: quoted when it holds a separator, a quote, a line end or blanks at
// either end.
std::string CsvQuoted(const std::string& text) {
  bool quote = text.find_first_of(",\"\r\n") != std::string::npos ||
               (!text.empty() && (text.front() == ' ' || text.back() == ' '));
  if (!quote) return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  return out + "\"";
}

// The field as plain text: numbers without padding.
std::string PlainValue(const ColumnField& f, const cycle::ShotLogRecord& r, bool iso) {
  switch (f.kind) {
    case FieldKind::Date:
      return kit::DateToDateString(iso ? "yyyy-mm-dd" : "dd/mm/yyyy",
                                   FieldAt<uint16_t>(r, f.offset));
    case FieldKind::Time:
      return kit::TimeToTimeString("hh:mm:ss", FieldAt<int32_t>(r, f.offset));
    case FieldKind::Word:
      // Word and Integer read the same two bytes but differ in sign: FFFFh is 65535 here and -1 in
      // the next case.
      return platform::IntStr(FieldAt<uint16_t>(r, f.offset));
    case FieldKind::Integer:
      return platform::IntStr(FieldAt<int16_t>(r, f.offset));
    case FieldKind::LongInt:
      return platform::IntStr(FieldAt<int32_t>(r, f.offset));
    case FieldKind::Name:
      return std::string(r.MouldName.view());
    case FieldKind::Real:
      return platform::RealStr(FieldAt<platform::Real6>(r, f.offset), 0, f.decimals);
    case FieldKind::None:
      break;
  }
  return "";
}
}  // namespace

void ServiceSupportInit() {
  support->errorTexts.clear();
  help::ErrorTextTable = nullptr;
}

bool IsFieldColumn(int entry) {
  return entry >= 1 && entry <= 74 && ColumnFieldTable[entry].kind != FieldKind::None;
}

std::vector<int> ChosenColumns() {
  std::vector<int> columns;
  // Order and duplicates are kept, and skipped entries leave no gap: 3, 0, 3, 39, 80, 1 gives the
  // columns 3, 3, 1.
  for (int i = 0; i < kChosenColumnsMax; ++i)
    if (IsFieldColumn(ServiceParameters.Spare51[i]))
      columns.push_back(ServiceParameters.Spare51[i]);
  if (columns.empty()) columns.assign(std::begin(kDefaultColumns), std::end(kDefaultColumns));
  return columns;
}

std::string ColumnCell(int entry, const cycle::ShotLogRecord& r) {
  if (!IsFieldColumn(entry)) return std::string(kCellWidth, ' ');
  const ColumnField& f = ColumnFieldTable[entry];
  std::string text = PlainValue(f, r, false);
  // The name is the one text column: left-aligned, cut to the cell.
  if (f.kind == FieldKind::Name) {
    // resize both pads a short name and cuts a long one. The text is still in the one-byte code
    // page here, so ten bytes are ten screen columns.
    text.resize(kCellWidth, ' ');
    return text;
  }
  return RightAligned(text);
}

std::string ColumnValue(int entry, const cycle::ShotLogRecord& r) {
  if (!IsFieldColumn(entry)) return "";
  const ColumnField& f = ColumnFieldTable[entry];
  std::string text = PlainValue(f, r, true);
  if (f.kind == FieldKind::Name) return CsvQuoted(platform::Cp437ToUtf8(text));
  return text;
}

std::string HeadingLine(const std::vector<int>& columns, int line) {
  std::string text;
  for (int entry : columns) {
    // The entry is used as an index without a check, so the list should come from ChosenColumns,
    // which lets through just the numbers of real fields.
    const cycle::LogColumn& c = cycle::LogColumnTable()[entry];
    const auto& heading = line == 1 ? c.Heading1 : line == 2 ? c.Heading2 : c.Heading3;
    std::string cell(heading.view());
    cell.resize(kCellWidth, ' ');
    if (!text.empty()) text += ' ';
    text += cell;
  }
  return text;
}

std::string TableRow(const std::vector<int>& columns, const cycle::ShotLogRecord& r) {
  std::string text;
  for (int entry : columns) {
    // A cell is at least ten characters wide, so an empty text can only mean the first column; six
    // columns of ten make a row of 65 characters.
    if (!text.empty()) text += ' ';
    text += ColumnCell(entry, r);
  }
  return text;
}

bool LoadErrorTextTable() {
  namespace dos = platform::dos;
  std::vector<uint8_t>& table = support->errorTexts;
  table.assign(2 + std::size_t(help::kErrorTextLineBytes) * help::kErrorTextLines, 0);
  // Set after assign, which may move the buffer, and before the file is opened, so a failed read
  // still leaves the pick list a valid table of empty texts.
  help::ErrorTextTable = table.data();
  dos::QuietIO quiet;
  dos::TextFile f;
  dos::Assign(f, "ErrText.dat");
  dos::Reset(f);
  if (dos::IOResult() != 0) return false;
  while (!dos::Eof(f) && dos::IOResult() == 0) {
    std::string line;
    dos::ReadLn(f, line);
    if (dos::IOResult() != 0) break;
    uint16_t number = 0;
    std::string_view text;
    if (!services::ParseErrorTextLine(line, number, text) || number >= help::kErrorTextLines)
      continue;
    // Number n has its slot at 2 + n * kErrorTextLineBytes, as a length byte followed by the
    // characters. If a number occurs twice the later line wins, since its new length byte hides
    // any remainder of the earlier text.
    uint8_t* s = table.data() + 2 + std::size_t(help::kErrorTextLineBytes) * number;
    // At most 80 characters; a line of its number alone has none, and its text no address.
    s[0] = uint8_t(text.copy(reinterpret_cast<char*>(s + 1), 80));
  }
  dos::Close(f);
  return true;
}

void LoadMouldCounters() {
  services::ReadConsumptionFile();
  help::CountedConsumption = services::ConsumptionRecord;
}

void ShowNotice(const std::vector<std::string>& lines) {
  // The four extra rows are the two frame lines, the blank line on top and the key hint: three
  // lines give 7 rows, 8 to 14.
  int height = int(lines.size()) + 4;
  kit::WindowPtr w = kit::MakeWindow(8, 8, 73, 8 + height - 1, true, true, true, kNoticeAttr,
                                     kNoticeAttr, kNoticeHeaderAttr, "");
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::WriteLn();
  for (const std::string& line : lines) kit::WriteLn(" " + line);
  // Write, not WriteLn: a line end on the last inner row would scroll the window and lose its top
  // line.
  kit::Write(" " + std::string(kAnyKey()));
  kit::ReadKeyWord();
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

std::string AskLine(std::string_view question, int maxLength) {
  kit::WindowPtr w = kit::MakeWindow(8, 10, 73, 14, true, true, true, kNoticeAttr, kNoticeAttr,
                                     kNoticeHeaderAttr, "");
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::WriteLn(" " + std::string(question));
  kit::Write(" ");
  kit::NormalCursor();
  std::string answer = kit::ReadLn(maxLength);
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
  return answer;
}

}  // namespace tools
