/*
 * Runs the start-up steps of the service units in a fixed order, then has the viewer read a shift
 * file made here.
 */
#include "fuzz/service_start.h"

#include <string>

#include "fuzz/fuzz_pc.h"
#include "help/pick_items.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/startup_units.h"
#include "tools/log_search.h"
#include "tools/service_support.h"
#include "viewer/log_scan_tools.h"
#include "viewer/shift_editor.h"

namespace fuzz {

void StartServiceUnits() {
  help::StartupResetInit();
  services::CommonDeclInit();
  platform::pc().printer->Open();
  tools::ServiceSupportInit();
  viewer::LogScanToolsInit();
  tools::LogSearchInit();
  viewer::ShiftEditorInit();
  // Must come before ReadShiftFile, which then finds 32 zero bytes.
  FuzzPc::WriteFile("SKIFTEH.DAT", std::string(32, '\0'));
  viewer::ReadShiftFile();
}

}  // namespace fuzz
