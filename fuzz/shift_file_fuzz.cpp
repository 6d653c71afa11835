// The shift file: read, its windows checked and marked minute by minute, and shown in the
// shift editor.
#include "fuzz/fuzz_pc.h"
#include "viewer/log_scan_tools.h"
#include "viewer/shift_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Enter Down Down Enter Esc Esc Esc");
  fuzz::FuzzPc::WriteFile("SKIFTEH.DAT", fuzz::Bytes(data, size));
  pc.Run([] {
    viewer::LogScanToolsInit();
    viewer::ShiftEditorInit();
    viewer::ReadShiftFile();
    viewer::ShiftsOverlap();
    for (uint8_t shift = 1; shift <= 4; ++shift) viewer::MarkShift(shift);
    viewer::EditShifts();
  });
  return 0;
}
