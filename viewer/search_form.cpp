/*
 * Runs the viewer from start-up to quit around one record of search criteria. ViewerMainBlock
 * loads the record, BuildForm ties its fields to the entry form, and a loop acts on the command
 * character that EditForm returns. The form works on SearchCriteria itself, so a run started from
 * the loop uses what was just typed, and a reset shows when the form is edited again. The record
 * goes back to its file after the loop ends.
 */
#include "viewer/search_form.h"

#include <cstring>

#include "help/help_unit.h"
#include "help/pick_items.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"
#include "viewer/log_scan_tools.h"
#include "viewer/shift_editor.h"
#include "viewer/standard_distribution.h"

namespace viewer {

using namespace platform::literals;
using services::VariantText;

namespace {
struct SearchFormState {
  SearchCriteriaRecord criteria{};
};
platform::Global<SearchFormState> form;

// The position is the number stored in Component, so a changed order would give saved criteria
// another meaning. After the two shot values each component takes four entries: Comp 3 Temperature
// is 2 + 4 * 2 + 2 = 12.
const VariantText kComponentNames[kComponentCount] = {
    {"Shotweight", "Peso col. "},
    {"Shottime", "T.colada"},
    {"Comp 1 Flow", "Comp.1 Caud"},
    {"Comp 1 Pressure", "Comp.1 Presion "},
    {"Comp 1 Temperature", "Comp.1 Temperatura"},
    {"Comp 1 Percent", "Comp.1 Percent"},
    {"Comp 2 Flow", "Comp.2 Caud"},
    {"Comp 2 Pressure", "Comp.2 Presion "},
    {"Comp 2 Temperature", "Comp.2 Temperatura"},
    {"Comp 2 Percent", "Comp.2 Percent"},
    {"Comp 3 Flow", "Comp.3 Caud"},
    {"Comp 3 Pressure", "Comp.3 Presion "},
    {"Comp 3 Temperature", "Comp.3 Temperatura"},
    {"Comp 3 Percent", "Comp.3 Percent"},
    {"Comp 4 Flow", "Comp.4 Caud"},
    {"Comp 4 Pressure", "Comp.4 Presion "},
    {"Comp 4 Temperature", "Comp.4 Temperatura"},
    {"Comp 4 Percent", "Comp.4 Percent"},
    {"Comp 5 Flow", "Comp.5 Caud"},
    {"Comp 5 Pressure", "Comp.5 Presion "},
    {"Comp 5 Temperature", "Comp.5 Temperatura"},
    {"Comp 5 Percent", "Comp.5 Percent"},
    {"Comp 6 Flow", "Comp.6 Caud"},
    {"Comp 6 Pressure", "Comp.6 Presion "},
    {"Comp 6 Temperature", "Comp.6 Temperatura"},
    {"Comp 6 Percent", "Comp.6 Percent"},
};
const VariantText kShiftChoiceNames[5] = {{"All        ", "Todos      "},
                                          {"Shift 1", "Turno 1"},
                                          {"Shift 2", "Turno 2"},
                                          {"Shift 3", "Turno 3"},
                                          {"Shift 4", "Turno 4"}};
const VariantText kShotClassNames[4] = {{"All    ", "Todos  "},
                                        {"Errors only", "Solo Error."},
                                        {"Warning only", "Solo Alarmas"},
                                        {"Error/Warning onl", "Solo Error/Alarma"}};

// The choice fields by their number in the form.
constexpr uint16_t kShiftField = 5, kShotClassField = 6, kComponentField = 9;

// The raised o is one byte in code page 437 but two in UTF-8; converted, it fills a single screen
// column.
constexpr auto kMouldNoSpanish = "Nº Molde"_cp;

// The form's fields in the order they are visited: prompt, picture and help topic.
struct FieldPlace {
  VariantText prompt;
  int promptRow, promptColumn;
  std::string_view picture;
  int row, column;
  uint16_t topic;
};
// The position in this table, from 0, is the field number that BuildForm and StepChoice use. A row
// put in the middle moves the numbers after it, the three choice constants above included.
const FieldPlace kFields[] = {
    {{"From date", "Desde dia"}, 5, 5, "dd/mm-yyyy", 5, 20, 260},
    {{"To date", "A Dia  "}, 5, 40, "dd/mm-yyyy", 5, 55, 260},
    {{"From Time", "Desde Hor"}, 6, 5, "hh:mm", 6, 20, 261},
    {{"To time", "A Hora "}, 6, 40, "hh:mm", 6, 55, 261},
    {{"Mould No", kMouldNoSpanish}, 10, 5, "9999", 10, 20, 262},
    {{"Shift", "Turno"}, 10, 40, "XXXXXXXXXXXX", 10, 55, 263},
    {{"Display shot", "Pant. colada"}, 11, 5, "XXXXXXXXXXXXXXXXX", 11, 20, 264},
    {{"", ""}, 11, 40, "99999", 11, 55, 265},  // the configuration's special-field label
    {{"Mould name", "Nomb.Molde"}, 12, 5, "XXXXXXXXXXXXXXXXXXXXXXXX", 12, 20, 266},
    {{"Component", "Component"}, 13, 5, "XXXXXXXXXXXXXXXXXXXX", 13, 20, 268},
    {{"Deviation", "Desviaci."}, 17, 5, "9999.99", 17, 20, 269},
};

// The texts of the main window, all in attribute 1Fh.
struct ScreenText {
  VariantText text;
  int row, column;
};
const VariantText kHeader = {"Standard distibution", "Distribucion estand."};
const ScreenText kScreenTexts[] = {
    {{"Search range", "Rango busque"}, 3, 30},
    {{"Search criteria", "Criterio busque"}, 8, 28},
    {{" Scaling ", " Escala  "}, 15, 31},
    {{" <F9> Start standard distibution", " <F9> Comienzo distribucion Std "}, 19, 8},
    {{" <F8> Shifts ", " <F8> Turnos "}, 19, 45},
};
constexpr int kDividerRows[] = {3, 8, 15};
constexpr uint8_t kAttr = 0x1F;

constexpr const char* kMissing = "Normal parametre ikke laest / er slettet (NORMALP.DAT)";

constexpr uint8_t kColors[platform::kit::kEntryColorCount] = {0x1B, 0x1F, 0x5F, 0x0F};
// What EditForm returns for a command key: BuildForm ties each character to its key, and
// ViewerMainBlock acts on it.
constexpr char kQuit = '!', kRun = '"', kShifts = '#', kReset = '$';

// One step of a choice over 0..max; a value beyond the table steps to 0 forward and to the
// last value back.
uint8_t Stepped(uint8_t value, int16_t delta, uint8_t max) {
  if (delta == 1) return value >= max ? 0 : value + 1;
  if (delta == -1) return value == 0 || value > max ? max : value - 1;
  // Other steps leave the value alone, even one beyond the table, so StepChoice checks it again
  // before it picks a text.
  return value;
}

// The prompt comes in separately because field 7 takes its label from the configuration. The field
// number is not checked and must be 0 to 10.
platform::kit::EntryPlace PlaceOf(int field, std::string_view prompt) {
  const FieldPlace& f = kFields[field];
  return {prompt, f.promptRow, f.promptColumn, f.picture, f.row, f.column, f.topic};
}

void BuildForm(platform::kit::EntryForm& entry) {
  using namespace platform::kit;
  SearchCriteriaRecord& c = SearchCriteria;
  InitEntryForm(entry, EntryColorsOf(kColors));
  // Keys are given as BIOS key words, scan code in the high byte and character in the low one. F9
  // (4300h), F8 (4200h) and Alt+D (2000h) have no character, so their low byte is 0.
  AddEntryCommand(entry, 0x001B, kQuit);
  AddEntryCommand(entry, 0x4300, kRun);
  AddEntryCommand(entry, 0x4200, kShifts);
  AddEntryCommand(entry, 0x2000, kReset);
  entry.clearFirst = true;
  entry.autoAdvance = true;
  entry.escTakesValue = true;  // a value typed before ESC is stored with the others
  EntryInsertMode = true;
  auto prompt = [](int field) { return kFields[field].prompt(); };
  AddDateField(entry, PlaceOf(0, prompt(0)), 0, 0, c.FromDate);
  AddDateField(entry, PlaceOf(1, prompt(1)), 0, 0, c.ToDate);
  AddTimeField(entry, PlaceOf(2, prompt(2)), 0, 0, c.FromTime);
  AddTimeField(entry, PlaceOf(3, prompt(3)), 0, 0, c.ToTime);
  AddWordField(entry, PlaceOf(4, prompt(4)), 0, 1999, c.MouldNo);
  AddChoiceField(entry, PlaceOf(5, prompt(5)), StepChoice, c.Shift);
  AddChoiceField(entry, PlaceOf(6, prompt(6)), StepChoice, c.ShotClass);
  // The label is taken from ConfigRecord as it stands now, so the configuration must be read
  // before the form is built.
  AddWordField(entry, PlaceOf(7, services::ConfigRecord.SpecialFieldLabel.view()), 0, 65535,
               c.ExtraNo);
  AddStringField(entry, PlaceOf(8, prompt(8)), c.MouldName);
  AddChoiceField(entry, PlaceOf(9, prompt(9)), StepChoice, c.Component);
  // The lower bound keeps a deviation of zero from being typed; a value read from the file is not
  // checked here.
  AddRealField(entry, PlaceOf(10, prompt(10)), 0.001, 5000, c.Deviation);
}

void DrawMainWindowTexts() {
  // The lines go first because the section titles stand on the same rows, 3, 8 and 15, and are
  // written over them.
  for (int row : kDividerRows) services::DrawDividerLine(70, 1, static_cast<uint8_t>(row), kAttr);
  for (const ScreenText& t : kScreenTexts)
    platform::kit::FastWrite(t.text(), t.row, t.column, kAttr);
}
}  // namespace

SearchCriteriaRecord& SearchCriteria = form->criteria;

// An index outside 0 to 25, as a damaged criteria file could hold, gives an empty name instead of
// a read past the table.
std::string_view ComponentName(int index) {
  return index >= 0 && index < kComponentCount ? kComponentNames[index]() : std::string_view();
}

// The value is stepped in place and its text is then set anew, so a step of 0 just fetches the
// text of the present value. Shift 4 stepped forward becomes 0, "All"; component 0 stepped back
// becomes 25, "Comp 6 Percent".
void StepChoice(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text) {
  switch (fieldId) {
    case kShiftField:
      value = Stepped(value, delta, 4);
      text = value <= 4 ? std::string(kShiftChoiceNames[value]()) : "";
      break;
    case kShotClassField:
      value = Stepped(value, delta, 3);
      text = value <= 3 ? std::string(kShotClassNames[value]()) : "";
      break;
    case kComponentField:
      value = Stepped(value, delta, kComponentCount - 1);
      text = std::string(ComponentName(value));
      break;
    default:
      text.clear();
  }
}

void ResetCriteria() {
  SearchCriteriaRecord& c = SearchCriteria;
  // Equal times switch the time filter off: TimeInRange then lets the whole of the first and last
  // day through.
  c.FromTime = 0;
  c.ToTime = 0;
  c.FromDate = 0;  // 1 January 1900
  // This is stored as a fixed day: once saved, it does not move on with the calendar at later
  // starts.
  c.ToDate = platform::kit::Today();
  c.MouldNo = 0;
  c.Shift = 0;
  c.ShotClass = 0;
  c.ExtraNo = 0;
  c.Spare18 = 0;
  // PrepareNameFilter reads a lone star as no name filter.
  c.MouldName = "*";
  c.Component = 0;
  c.Deviation = platform::Real6(10.0);
}

void ReadCriteriaFile() {
  services::ReadRecordFile(kCriteriaFileName, &SearchCriteria, sizeof(SearchCriteriaRecord),
                           kMissing);
}

void WriteCriteriaFile() {
  // A failed write is not reported: the next start shows the missing-data message.
  services::WriteRecordFile(kCriteriaFileName, &SearchCriteria, sizeof(SearchCriteriaRecord));
}

void ViewerMainBlock() {
  using namespace platform::kit;
  // 1. The module initialisations.
  help::StartupResetInit();
  services::VectorSlotsInit();
  help::InitKeyHook();
  LogScanToolsInit();
  ShiftEditorInit();
  // 2. The shift file, before anything else is read.
  ReadShiftFile();
  // 3. The help file, and the help hook of the entry screens.
  help::HelpAttributes = help::HelpColors;
  help::OpenHelpFile();
  // Set before the first EditForm, so that help is there in this form and in the shift editor's.
  EntryHelpRoutine = help::HelpHook;
  // 4, 5. The main window with its dividers, section titles and key hints.
  WindowPtr main = MakeWindow(1, 1, 70, 19, true, true, true, kAttr, kAttr, 0x2F, kHeader());
  if (!main || !DisplayWindow(main)) services::FatalOutOfMemory();
  DrawMainWindowTexts();
  // 6. The criteria and the special-field label; their messages appear inside the window.
  ReadCriteriaFile();
  services::ReadConfigFile();
  // 7. The form, and its command loop.
  EntryForm entry;
  BuildForm(entry);
  for (;;) {
    // Every command but quit comes back here, and the same form is edited again with the criteria
    // as they then are.
    char command = EditForm(entry);
    if (command == kQuit) break;
    if (command == kRun) RunStandardDistribution();
    if (command == kShifts) EditShifts();
    if (command == kReset) ResetCriteria();
  }
  DisposeEntryForm(entry);
  // The loop itself saves nothing; a program end before this point loses the edits.
  WriteCriteriaFile();
  // This removes whichever window is on top, so whatever the loop opened must have been closed by
  // now, as EditShifts does with its own.
  EraseTopWindow();
  DisposeWindow(main);
}

}  // namespace viewer
