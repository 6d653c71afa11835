/*
 * Edits the start and end times of the four shifts and keeps them on disk. The form works on
 * ShiftTable itself, the table that ShiftMatches reads, so there is no old copy to return to.
 * EditShifts therefore leaves its loop only when ShiftsOverlap finds nothing wrong, and then saves
 * the table.
 */
#include "viewer/shift_editor.h"

#include <string>

#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"
#include "viewer/log_scan_tools.h"

namespace viewer {

namespace {
struct ShiftEditorState {
  ShiftTableType table{};
};
platform::Global<ShiftEditorState> shifts;

using services::VariantText;
const VariantText kHeader = {"Shifts ", "Turnos "};
const VariantText kShiftPrompt = {"Shift ", "Turno "};
const VariantText kErrorHeader = {"Error ", "Alarma"};
const VariantText kOverlaps = {"Shifts overlaps", "Turno  solapado"};
const VariantText kNotWritten = {"Shift file not written  Press ESC",
                                 "Fichero turnos no grabado Pulse ESC"};
constexpr const char* kMissing = " Skiftehold ikke laest / er slettet (SKIFTEH.DAT)";

constexpr uint8_t kColors[platform::kit::kEntryColorCount] = {0x1B, 0x1F, 0x5F, 0x0F};
constexpr uint16_t kTopic = 290;
// 23:59:59, that is 24 * 3600 - 1.
constexpr double kLastSecond = 86399;

// The error window of an overlap; it stays until a key.
void ShowOverlap() {
  using namespace platform::kit;
  WindowPtr w = MakeWindow(10, 10, 40, 12, true, true, true, 0x4F, 0x4F, 0x4F, kErrorHeader());
  if (!w || !DisplayWindow(w)) services::FatalOutOfMemory();
  Write(kOverlaps());
  ReadKeyWord();
  // The error window is on top here, so the editor's window below it stays.
  EraseTopWindow();
  DisposeWindow(w);
}
}  // namespace

ShiftTableType& ShiftTable = shifts->table;

void EditShifts() {
  using namespace platform::kit;
  WindowPtr w = MakeWindow(1, 1, 55, 13, true, true, true, 0x1F, 0x1F, 0x1F, kHeader());
  if (!w || !DisplayWindow(w)) services::FatalOutOfMemory();
  services::DrawDividerLine(55, 1, 3, 0x1F);
  EntryForm form;
  InitEntryForm(form, EntryColorsOf(kColors));
  AddEntryCommand(form, 0x001B, '!');
  form.clearFirst = true;
  form.autoAdvance = true;
  form.escTakesValue = true;  // ESC is the only way out: a time typed before it counts
  EntryInsertMode = true;
  // Kept outside the loop so that the texts last as long as the form is edited.
  std::string prompts[4];
  for (int s = 1; s <= 4; ++s) {
    // Shifts 1 to 4 stand on rows 5, 7, 9 and 11.
    int row = 3 + 2 * s;
    prompts[s - 1] = std::string(kShiftPrompt()) + std::to_string(s);
    AddTimeField(form, {prompts[s - 1], row, 5, "hh:mm", row, 25, kTopic}, 0, kLastSecond,
                 ShiftTable[s].From);
    AddTimeField(form, {"-", row, 38, "hh:mm", row, 45, kTopic}, 0, kLastSecond, ShiftTable[s].To);
  }
  for (;;) {
    if (EditForm(form) != '!') continue;
    // After an overlap the typed times stay in the table, and the operator goes on from them.
    if (!ShiftsOverlap()) break;
    ShowOverlap();
  }
  DisposeEntryForm(form);
  EraseTopWindow();
  DisposeWindow(w);
  WriteShiftFile();
}

void ReadShiftFile() {
  // When the read fails, the table as it stands is written, so that the next start finds a file.
  if (!services::ReadRecordFile(kShiftFileName, &ShiftTable, sizeof(ShiftTableType), kMissing))
    WriteShiftFile();
}

void WriteShiftFile() {
  // A failed write costs only the file: the new times stay in force in memory.
  if (!services::WriteRecordFile(kShiftFileName, &ShiftTable, sizeof(ShiftTableType)))
    services::ShowErrorBox(kNotWritten());
}

void ShiftEditorInit() {}

}  // namespace viewer
