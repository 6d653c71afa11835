/*
 * Searches the shot log by criteria typed into a form and sends each matching record to one
 * output. The form edits ServiceParameters; F9 stores them and calls RunLogSearch, which copies
 * them to the viewer's criteria, has the viewer select the day files and reads these record by
 * record into viewer::RunRecord for viewer::RecordMatches to judge. An output is driven in the
 * order Start, Put for each match, Finish; a false from Start ends the run without Finish, a false
 * from Put ends the reading. The profile print uses the same path with a shorter form and a target
 * of its own.
 */
#include "tools/log_search.h"

#include <algorithm>
#include <string>
#include <vector>

#include "cycle/pages/profile_print.h"
#include "cycle/printer_output.h"
#include "cycle/shot_log_record.h"
#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/variant.h"
#include "tools/service_main.h"
#include "tools/service_support.h"
#include "tools/service_tables.h"
#include "viewer/day_files.h"
#include "viewer/search_form.h"

namespace tools {

namespace kit = platform::kit;
namespace dos = platform::dos;
using services::VariantText;

namespace {
// RunLogSearch resets both members at its start. SearchDayFile updates them, the outputs read
// shown for their closing message, and stopped ends the record loop as well as the loop over the
// files.
struct LogSearchState {
  int32_t shown = 0;  // records put out by the running search
  bool stopped = false;
};
platform::Global<LogSearchState> search;

const VariantText kSearchHeader = {" Search in logdata ", " Buscar en historico "};
const VariantText kProfileHeader = {" Profile print ", " Config impresion "};
const VariantText kMonitorHeader = {" Search result ", " Resultado busqueda "};
const VariantText kSearchKeys = {
    " F2 Moulds  F3 Columns  F4 Error texts  F5 Counters  F9 Search  Esc Menu",
    " F2 Moldes  F3 Columnas  F4 Textos error  F5 Contad.  F9 Buscar  Esc Menu"};
const VariantText kProfileKeys = {" F2 Moulds  F9 Print profiles  Esc Menu",
                                  " F2 Moldes  F9 Imprimir perfiles  Esc Menu"};
const VariantText kColumnsTitle = {"Columns:", "Columnas:"};
const VariantText kColumnListHeader = {" Columns (Enter: on/off) ", " Columnas (Enter: si/no) "};
const VariantText kMouldListHeader = {" Moulds ", " Moldes "};
const VariantText kErrorListHeader = {" Error texts ", " Textos de error "};
const VariantText kCountListHeader = {" Good shots ", " Coladas buenas "};
const VariantText kNoErrorTexts = {"Error texts not found (ERRTEXT.DAT)  Press ESC",
                                   "Textos error no encontr. (ERRTEXT.DAT) Pulse ESC"};
const VariantText kNoNamedMoulds = {"No mould has a name  Press ESC",
                                    "Ningun molde tiene nombre  Pulse ESC"};
const VariantText kNoShots = {"No shots found", "No se encontraron coladas"};
const VariantText kShotsFound = {" shots found", " coladas encontradas"};
const VariantText kMore = {"Any key: more   Esc: stop", "Una tecla: mas   Esc: parar"};
const VariantText kEnd = {"End of search: ", "Fin de busqueda: "};
const VariantText kPressKey = {"  Press any key", "  Pulse una tecla"};
const VariantText kAskCsvName = {"CSV file name (1-8 letters, digits, _ or -; Enter: none):",
                                 "Nombre fichero CSV (1-8 letras, cifras, _ o -; Enter: no):"};
const VariantText kBadCsvName = {"Invalid file name  Press ESC",
                                 "Nombre de fichero no valido  Pulse ESC"};
const VariantText kCsvNotWritten = {"File cannot be written: ", "Fichero no se puede escribir: "};
const VariantText kCsvWritten = {" shots written to ", " coladas escritas en "};

constexpr uint8_t kAttr = 0x1F, kHeaderAttr = 0x1E;
constexpr uint8_t kEntryColors[kit::kEntryColorCount] = {0x1B, 0x1F, 0x5F, 0x0F};
constexpr uint8_t kPickColors[kit::kPickColorCount] = {0x1F, 0x1F, 0x1E, 0x70, 0x1B, 0x3F};
// BuildForm ties each of these characters to a key; EditForm hands the character back and
// EditSearchParameters branches on it.
constexpr char kLeave = '!', kMoulds = '2', kColumns = '3', kErrorTexts = '4', kCounters = '5',
               kSearch = '9';

// The form's fields by number (the choice routine is told the number).
constexpr uint16_t kMouldNoField = 4, kShiftField = 5, kFilterField = 6, kMouldNameField = 8,
                   kTargetField = 9;

// One row of the form. The index in kFields, counted from 0, is the field number that
// StepParameter and PickMould compare with the constants above, so a row inserted in the table
// moves those constants too.
struct FieldPlace {
  VariantText prompt;
  int row, column;
  std::string_view picture;
  uint16_t topic;
};
// Prompts at column 5, fields at column 24; the help topics of the viewer's form where the
// field means the same.
const FieldPlace kFields[] = {
    {{"From date", "Desde dia"}, 4, 5, "dd/mm-yyyy", 260},
    {{"To date", "A dia"}, 5, 5, "dd/mm-yyyy", 260},
    {{"From time", "Desde hora"}, 6, 5, "hh:mm", 261},
    {{"To time", "A hora"}, 7, 5, "hh:mm", 261},
    {{"Mould No", "Molde No"}, 9, 5, "9999", 262},
    {{"Shift", "Turno"}, 10, 5, "XXXXXXXXXXXX", 263},
    {{"Filter", "Filtro"}, 11, 5, "XXXXXXXXXXXXXXXXXX", 264},
    {{"", ""}, 12, 5, "99999", 265},  // the configuration's special-field label
    {{"Mould name", "Nombre molde"}, 13, 5, "XXXXXXXXXXXXXXXXXXXXXXXX", 266},
    {{"Output to", "Salida a"}, 15, 5, "XXXXXXXXXXXXXX", 1},
};
constexpr int kFieldColumn = 24;
constexpr int kColumnsRow = 17, kKeysRow = 21;

// A delta of 1 or -1 steps the value round its range; any other delta leaves it alone and just
// fetches its text. An unknown field gives an empty text.
void StepParameter(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text) {
  auto step = [&](uint8_t max) {
    // For the shift, with max 4, a step up from 4 gives 0 and a step down from 0 gives 4. A stored
    // value beyond the range, say 9, comes back to 0 or 4 at the first step; until then the false
    // result keeps it from indexing past the table of names.
    if (delta == 1) value = value >= max ? 0 : value + 1;
    if (delta == -1) value = value == 0 || value > max ? max : value - 1;
    return value <= max;
  };
  text.clear();
  switch (fieldId) {
    case kShiftField:
      if (step(4)) text = SearchShiftNames()[value].str();
      break;
    case kFilterField:
      if (step(3)) text = SearchFilterNames()[value].str();
      break;
    case kTargetField:
      if (step(5)) text = OutputTargetNames()[value].str();
      break;
    default:
      break;
  }
}

// The prompt is passed in rather than taken from the table because field 7 gets its label from the
// configuration. Prompt and entry share one row.
kit::EntryPlace PlaceOf(int field, std::string_view prompt) {
  const FieldPlace& f = kFields[field];
  return {prompt, f.row, f.column, f.picture, f.row, kFieldColumn, f.topic};
}

void BuildForm(kit::EntryForm& form, bool profilePrint) {
  viewer::SearchCriteriaRecord& p = ServiceParameters;
  kit::InitEntryForm(form, kit::EntryColorsOf(kEntryColors));
  kit::AddEntryCommand(form, 0x001B, kLeave);
  kit::AddEntryCommand(form, kit::kKeyF2, kMoulds);
  kit::AddEntryCommand(form, kit::kKeyF9, kSearch);
  if (!profilePrint) {
    kit::AddEntryCommand(form, kit::kKeyF3, kColumns);
    kit::AddEntryCommand(form, kit::kKeyF4, kErrorTexts);
    kit::AddEntryCommand(form, kit::kKeyF5, kCounters);
  }
  auto prompt = [](int field) { return kFields[field].prompt(); };
  // The order of these calls must follow kFields, since a field's number is its position in the
  // form. The mould number is the fifth field in both forms, so kMouldNoField holds for both.
  kit::AddDateField(form, PlaceOf(0, prompt(0)), 0, 0, p.FromDate);
  kit::AddDateField(form, PlaceOf(1, prompt(1)), 0, 0, p.ToDate);
  kit::AddTimeField(form, PlaceOf(2, prompt(2)), 0, 0, p.FromTime);
  kit::AddTimeField(form, PlaceOf(3, prompt(3)), 0, 0, p.ToTime);
  kit::AddWordField(form, PlaceOf(4, prompt(4)), 0, 1999, p.MouldNo);
  // The profile print's form ends here with the period and the mould number. The members behind
  // the other fields keep their stored values, and RunLogSearch copies them along with the rest.
  if (profilePrint) return;
  kit::AddChoiceField(form, PlaceOf(5, prompt(5)), StepParameter, p.Shift);
  kit::AddChoiceField(form, PlaceOf(6, prompt(6)), StepParameter, p.ShotClass);
  kit::AddWordField(form, PlaceOf(7, services::ConfigRecord.SpecialFieldLabel.view()), 0, 65535,
                    p.ExtraNo);
  kit::AddStringField(form, PlaceOf(8, prompt(8)), p.MouldName);
  // Spare18 holds the output target; OutputFor turns it into an output object.
  kit::AddChoiceField(form, PlaceOf(9, prompt(9)), StepParameter, p.Spare18);
}

std::string Trimmed(std::string_view text) {
  std::size_t a = text.find_first_not_of(' ');
  // A text of blanks alone must leave here: find_first_not_of then gives npos, and substr would
  // throw on it.
  if (a == std::string_view::npos) return "";
  std::size_t b = text.find_last_not_of(' ');
  return std::string(text.substr(a, b - a + 1));
}

void DrawColumns() {
  std::string line = std::string(kColumnsTitle());
  for (int entry : ChosenColumns())
    line += " " + Trimmed(cycle::LogColumnTable()[entry].ListText.view()) + ";";
  // The fixed length serves both ways: the blanks wipe out the rest of a longer list drawn before,
  // and a line that is too long is cut at column 76, inside the frame.
  line.resize(72, ' ');
  kit::FastWrite(line, kColumnsRow, 5, kAttr);
}

kit::PickList List(kit::PickItemRoutine items, uint16_t first, uint16_t count,
                   std::string_view header) {
  return kit::NewPickList(items, first, count, 14, 4, 66, 22, header,
                          kit::PickColorsOf(kPickColors));
}

// Gives the length of the list that PickMould shows through help::NthMouldItem, so both must go by
// the same rule for what a named mould is.
uint16_t NamedMoulds() {
  uint16_t n = 0;
  for (uint16_t m = 1; m <= services::kHighestMould; ++m)
    if (!services::MouldRecordOf(m, 0, services::MouldPages).MouldName.Empty()) ++n;
  return n;
}

// F2 on the mould number: the named moulds, the one picked is the number. On the mould name
// (or in the profile print's form): every mould.
void PickMould(int field, bool profilePrint) {
  if (field == kMouldNoField && !profilePrint) {
    uint16_t named = NamedMoulds();
    if (named == 0) {
      services::ShowErrorBox(kNoNamedMoulds());
      return;
    }
    kit::PickList list = List(help::NthMouldItem, 1, named, kMouldListHeader());
    if (kit::RunPickList(list) != kit::kPickSelect) return;
    // The choice is a position among the named moulds, not a mould number. Asking for that item
    // once more leaves its number in help::FoundMould, whichever row the list fetched last. If
    // just moulds 3 and 7 have names, the second row gives 7.
    help::NthMouldItem(list.choice);
    ServiceParameters.MouldNo = help::FoundMould;
    return;
  }
  if (field == kMouldNameField || (profilePrint && field == kMouldNoField)) {
    kit::PickItemRoutine items = profilePrint ? help::MouldItem : help::AllMouldsItem;
    kit::PickList list = List(items, 1, services::kHighestMould, kMouldListHeader());
    if (kit::RunPickList(list) != kit::kPickSelect) return;
    // This list runs over all the mould numbers from 1, so the choice is itself the mould number.
    // The search form takes the mould's name instead, as its name field filters by text.
    if (profilePrint)
      ServiceParameters.MouldNo = list.choice;
    else
      ServiceParameters.MouldName =
          services::MouldRecordOf(list.choice, 0, services::MouldPages).MouldName;
  }
}

// The column list marks the chosen columns in its alternate colours.
std::string ColumnItem(uint16_t entry) {
  bool set = false;
  for (int i = 0; i < kChosenColumnsMax; ++i) set = set || ServiceParameters.Spare51[i] == entry;
  if (set) kit::PickAlternate = true;
  std::string text(cycle::LogColumnTable()[entry].ListText.view());
  text.resize(18, ' ');
  return text;
}

// Enter switches a column on (while fewer than six are on) or off; Esc ends.
void PickColumns() {
  kit::PickList list = List(ColumnItem, 1, 74, kColumnListHeader());
  auto& chosen = ServiceParameters.Spare51;
  while (kit::RunPickList(list) == kit::kPickSelect) {
    int entry = list.choice;
    // Enter on an entry that is not a field column changes nothing, and the list opens again.
    if (!IsFieldColumn(entry)) continue;
    // The slots are built anew: the other columns keep their order, a new one goes to the end, and
    // unused slots become 0. From 5 9 12 0 0 0, Enter on 9 gives 5 12 0 0 0 0, and Enter on 20
    // then gives 5 12 20 0 0 0. With all slots taken, a further column is not added.
    std::vector<uint8_t> on;
    bool was = false;
    for (int i = 0; i < kChosenColumnsMax; ++i) {
      if (chosen[i] == entry)
        was = true;
      else if (IsFieldColumn(chosen[i]))
        on.push_back(chosen[i]);
    }
    if (!was && on.size() < std::size_t(kChosenColumnsMax)) on.push_back(uint8_t(entry));
    for (int i = 0; i < kChosenColumnsMax; ++i)
      chosen[i] = std::size_t(i) < on.size() ? on[std::size_t(i)] : 0;
  }
}

void ShowErrorTexts() {
  if (!LoadErrorTextTable()) {
    services::ShowErrorBox(kNoErrorTexts());
    return;
  }
  // Error texts count from 0, unlike the moulds and columns, which count from 1. The result of the
  // list is ignored: it is there to be read.
  kit::PickList list = List(help::TextItem, 0, help::kErrorTextLines, kErrorListHeader());
  kit::RunPickList(list);
}

void ShowMouldCounters() {
  // Loaded again at each F5, before the list asks for its rows.
  LoadMouldCounters();
  kit::PickList list = List(help::MouldCountItem, 1, services::kHighestMould, kCountListHeader());
  kit::RunPickList(list);
}

// ---- the outputs ------------------------------------------------------------------------

struct Output {
  // RunLogSearch destroys the chosen output through a pointer to this base, so the destructor has
  // to be virtual.
  virtual ~Output() = default;
  // On false no day file is read and Finish is not called, so an output that gives up here must
  // first release what it has opened.
  virtual bool Start() { return true; }
  // False stops the search.
  virtual bool Put(const cycle::ShotLogRecord& r) = 0;
  // Also called when Put stopped the search, so an output that failed has to remember that itself.
  virtual void Finish() {}
};

// The monitor: the heading lines at the top of the window, the rows scrolling beneath; a
// full window waits for a key (Esc stops).
struct MonitorOutput : Output {
  std::vector<int> columns = ChosenColumns();
  kit::WindowPtr w = nullptr;
  int rowsOnPage = 0, rows = 0;
  // The window's rows: headings on 2 to 4, the double line on 5, records on 6 to 23 (5 + 18),
  // status on 24, frame on 25. The text window set in Start covers the record rows alone, so
  // scrolling leaves the headings and the status in place.
  static constexpr int kRows = 18, kStatusRow = 24;
  bool Start() override {
    w = kit::MakeWindow(1, 1, 80, 25, true, true, true, kAttr, kAttr, kHeaderAttr,
                        kMonitorHeader());
    if (!w) services::FatalOutOfMemory();
    w->frame = kit::MenuFrameOf(kMonitorFrame);
    if (!kit::DisplayWindow(w)) services::FatalOutOfMemory();
    for (int line = 1; line <= 3; ++line)
      kit::FastWrite(HeadingLine(columns, line), 1 + line, 3, kAttr);
    kit::FastFill(78, char(0xCD), 5, 2, kAttr);
    kit::Window(3, 6, 79, 5 + kRows);
    return true;
  }
  void Status(std::string_view text) {
    std::string line(text);
    line.resize(76, ' ');
    kit::FastWrite(line, kStatusRow, 3, kHeaderAttr);
  }
  bool Put(const cycle::ShotLogRecord& r) override {
    // The question comes when a nineteenth record arrives, not when the page fills, so a result of
    // exactly 18 rows goes straight to the closing line. On Esc the waiting record is neither
    // shown nor counted.
    if (rowsOnPage == kRows) {
      Status(kMore());
      uint16_t key = kit::ReadKeyWord();
      Status("");
      if (key == kit::kKeyEsc) return false;
      rowsOnPage = 0;
    }
    // The line ends before a row, so a full window does not scroll its first row away.
    if (rows++ > 0) kit::WriteLn();
    kit::Write(TableRow(columns, r));
    ++rowsOnPage;
    return true;
  }
  void Finish() override {
    // The closing line waits for a key, because the window with the rows is taken down right after
    // it.
    Status(std::string(kEnd()) + std::to_string(search->shown) + std::string(kShotsFound()) +
           std::string(kPressKey()));
    kit::ReadKeyWord();
    kit::EraseTopWindow();
    kit::DisposeWindow(w);
  }
};

// The printer: the same table through the collector's printer lines; the heading goes out
// with the first row, so a search that finds nothing prints nothing.
struct PrinterOutput : Output {
  std::vector<int> columns = ChosenColumns();
  bool ok = true, started = false;
  bool Start() override {
    cycle::NoteKeysBeforePrint();
    return true;
  }
  bool Put(const cycle::ShotLogRecord& r) override {
    if (!started) {
      started = true;
      for (int line = 1; line <= 3 && ok; ++line) ok = cycle::PrintLine(HeadingLine(columns, line));
      ok = ok && cycle::PrintBlankLine();
    }
    // The first failure stays in ok: no further line is sent to the printer, and the false result
    // stops the search.
    return ok = ok && cycle::PrintLine(TableRow(columns, r));
  }
  void Finish() override {
    if (!started) ShowNotice({std::string(kNoShots())});
    // The page is pushed out if rows were printed without a failure; after a failure nothing more
    // is sent.
    if (started && ok) cycle::PrintFormFeed();
  }
};

struct ProfileOutput : Output {
  bool Start() override {
    cycle::NoteKeysBeforePrint();
    return true;
  }
  bool Put(const cycle::ShotLogRecord& r) override { return cycle::PrintProfileRecord(r); }
  void Finish() override {
    if (search->shown == 0) ShowNotice({std::string(kNoShots())});
  }
};

// A CSV file in the working directory: a header of the columns' list texts, then one line a
// record; UTF-8 with its byte-order mark, so a spreadsheet reads the names right.
struct CsvOutput : Output {
  std::vector<int> columns = ChosenColumns();
  dos::TextFile f;
  std::string name;
  bool failed = false;
  bool Start() override {
    // Asks until the name is valid. An empty answer, or one of blanks, gives up before any file is
    // opened, and the search ends with 0 records.
    for (;;) {
      std::string answer = Trimmed(AskLine(kAskCsvName(), 8));
      if (answer.empty()) return false;
      if (ValidCsvName(answer)) {
        std::transform(answer.begin(), answer.end(), answer.begin(),
                       [](unsigned char c) { return char(std::toupper(c)); });
        name = answer + ".CSV";
        break;
      }
      services::ShowErrorBox(kBadCsvName());
    }
    dos::QuietIO quiet;
    dos::Assign(f, name);
    dos::Rewrite(f);
    std::string header = "\xEF\xBB\xBF";
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) header += ',';
      header += platform::Cp437ToUtf8(Trimmed(cycle::LogColumnTable()[columns[i]].ListText.view()));
    }
    dos::WriteLn(f, header);
    return Check();
  }
  bool Check() {
    // One reading covers all the file calls since the last one: an error waits until IOResult
    // fetches it, and fetching clears it.
    if (dos::IOResult() == 0) return true;
    failed = true;
    // The file is closed here because Finish returns at once when failed is set. The second
    // IOResult throws away any error of this close, which would otherwise turn up in a later check
    // of some other file.
    dos::Close(f);
    dos::IOResult();
    services::ShowErrorBox(std::string(kCsvNotWritten()) + name);
    return false;
  }
  bool Put(const cycle::ShotLogRecord& r) override {
    dos::QuietIO quiet;
    std::string line;
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (i > 0) line += ',';
      line += ColumnValue(columns[i], r);
    }
    dos::WriteLn(f, line);
    return Check();
  }
  void Finish() override {
    if (failed) return;
    dos::QuietIO quiet;
    dos::Close(f);
    // Text still held in the buffer is written at the close, so a full disk may show up this late.
    // The message of success therefore waits for this check.
    if (!Check()) return;
    ShowNotice({std::to_string(search->shown) + std::string(kCsvWritten()) + name});
  }
};

// The three spreadsheet targets share the CSV output. Any value without a case of its own,
// including a stored one out of range, goes to the monitor.
std::unique_ptr<Output> OutputFor(uint8_t target) {
  switch (target) {
    case kTargetPrinter:
      return std::make_unique<PrinterOutput>();
    case kTargetProfile:
      return std::make_unique<ProfileOutput>();
    case kTargetExcel:
    case kTargetLotus:
    case kTargetQuatro:
      return std::make_unique<CsvOutput>();
    default:
      return std::make_unique<MonitorOutput>();
  }
}

// The records of one selected day file that pass the filters, to the output.
void SearchDayFile(uint16_t index, Output& out) {
  viewer::FileIndex = index;
  dos::QuietIO quiet;
  dos::File f;
  dos::Assign(f, "LOG\\" + viewer::DayFileNames[index].str());
  // With the record's size as the unit, BlockRead counts whole records. A cut-off record at the
  // end of the file gives a count of 0, and the loop below ends without using it.
  dos::Reset(f, sizeof(cycle::ShotLogRecord));
  if (dos::IOResult() != 0) return;  // gone since the selection: nothing to show of it
  while (!search->stopped) {
    // Eof can fail as well, so its error is fetched before its answer is trusted; a file that
    // cannot be read further ends like one that is finished.
    bool atEnd = dos::Eof(f);
    if (dos::IOResult() != 0 || atEnd) break;
    uint32_t got = 0;
    // Read straight into the viewer's own record, because RecordMatches takes no argument and
    // judges what lies there.
    dos::BlockRead(f, &viewer::RunRecord, 1, &got);
    if (dos::IOResult() != 0 || got != 1) break;
    if (!viewer::RecordMatches()) continue;
    // Counted after the output has accepted the record, so one refused by Esc or by a failed write
    // is not in the total.
    if (out.Put(viewer::RunRecord))
      ++search->shown;
    else
      search->stopped = true;
  }
  dos::Close(f);
}
}  // namespace

void LogSearchInit() {
  search->shown = 0;
  search->stopped = false;
}

bool ValidCsvName(std::string_view name) {
  // Eight characters is the length of a DOS name without its extension. Dots, colons and
  // backslashes are refused, so the answer cannot name a drive or another folder: "RUN_1" passes,
  // "A.B" does not.
  if (name.empty() || name.size() > 8) return false;
  return std::all_of(name.begin(), name.end(),
                     [](unsigned char c) { return std::isalnum(c) || c == '_' || c == '-'; });
}

// Returns the number of records put out. That is 0 as well when no day file was selected or the
// output did not start, so 0 alone does not tell these cases apart.
int32_t RunLogSearch() {
  search->shown = 0;
  search->stopped = false;
  // The viewer's selection and filters read their criteria from its own record.
  viewer::SearchCriteria = ServiceParameters;
  // Has to follow the copy above, as the name filter is made from the criteria, and to come before
  // the first RecordMatches.
  viewer::PrepareNameFilter();
  if (!viewer::SelectDayFiles()) {
    // The selection has shown its box, except when there is no day file at all.
    dos::SearchRec s;
    dos::FindFirst("LOG\\*.LO5", dos::kArchive | dos::kReadOnly, s);
    if (dos::DosError != 0) ShowNotice({std::string(kNoShots())});
    return 0;
  }
  std::unique_ptr<Output> out = OutputFor(ServiceParameters.Spare18);
  // The output starts after the selection has succeeded, so no window opens and no file name is
  // asked for when there is nothing to read.
  if (!out->Start()) return 0;
  // The viewer counts its selected day files from 1. The stop flag is tested here too, or Esc in
  // one file would merely move on to the next.
  for (uint16_t i = 1; i <= viewer::DayFileCount && !search->stopped; ++i) SearchDayFile(i, *out);
  out->Finish();
  return search->shown;
}

// Reads the stored parameters, lets the form change them in memory and writes them back at each F9
// and on leaving. Esc thus keeps the changes; it does not undo them.
void EditSearchParameters(bool profilePrint) {
  ReadServiceParameters();
  kit::WindowPtr w = kit::MakeWindow(1, 1, 80, 24, true, true, true, kAttr, kAttr, kHeaderAttr,
                                     profilePrint ? kProfileHeader() : kSearchHeader());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::FastWrite(profilePrint ? kProfileKeys() : kSearchKeys(), kKeysRow, 3, kHeaderAttr);
  kit::EntryForm form;
  BuildForm(form, profilePrint);
  form.autoAdvance = true;
  for (;;) {
    // Drawn again on each round, since F3 may have changed the columns while the form was left.
    if (!profilePrint) DrawColumns();
    char command = kit::EditForm(form);
    if (command == kLeave) break;
    switch (command) {
      case kMoulds:
        PickMould(form.current, profilePrint);
        break;
      case kColumns:
        PickColumns();
        break;
      case kErrorTexts:
        ShowErrorTexts();
        break;
      case kCounters:
        ShowMouldCounters();
        break;
      case kSearch: {
        WriteServiceParameters();
        if (!profilePrint) {
          RunLogSearch();
          break;
        }
        // The profile print keeps the search's own target as it is.
        const uint8_t target = ServiceParameters.Spare18;
        // The swap comes after the parameters were written and is undone before the next write, so
        // the profile target is used for this run and does not reach the stored parameters.
        ServiceParameters.Spare18 = kTargetProfile;
        RunLogSearch();
        ServiceParameters.Spare18 = target;
        break;
      }
      default:
        break;
    }
  }
  kit::DisposeEntryForm(form);
  WriteServiceParameters();
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

void SearchLogData() {
  EditSearchParameters(false);
}

}  // namespace tools
