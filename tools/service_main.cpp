/*
 * Starts the units, loads the collector's files and then runs one menu loop until the operator
 * leaves it. The loop asks the menu for a choice and hands the item's key to a dispatcher, which
 * calls the matching unit and comes back to the same menu; Ctrl-T arrives as a command of its own
 * and opens the overview. The shared values live in one state record, and the public names are
 * references into it, so other units work on the same data.
 */
#include "tools/service_main.h"

#include <memory>
#include <string>

#include "cycle/load_units.h"
#include "help/help_unit.h"
#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/dos/overlay.h"
#include "platform/kit/crt.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/interval_timer.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "tools/disk_status.h"
#include "tools/log_backup.h"
#include "tools/log_search.h"
#include "tools/profile_print_menu.h"
#include "tools/service_support.h"
#include "tools/service_tables.h"
#include "viewer/log_scan_tools.h"
#include "viewer/shift_editor.h"

namespace tools {

namespace kit = platform::kit;
using services::VariantText;

namespace {
struct ServiceState {
  bool standalone = false;
  viewer::SearchCriteriaRecord parameters{};
  uint16_t hardDiskFileCount = 0;
};
platform::Global<ServiceState> service;

// select is the position, counted from 1, of the character that picks the item: 2 in "Choose
// shift" is the h, 6 in "Show diskstatus" is the d. In Spanish the search and the backup both give
// B, so that letter does not choose at once.
struct ServiceItem {
  VariantText text;
  int select;
  uint16_t key;
};
const ServiceItem kItems[] = {
    {{"Search in logdata", "Buscar en hist.  "}, 1, kKeySearch},
    {{"Profile print", "Config impre."}, 1, kKeyProfilePrint},
    {{"Choose shift", "Selec. turno"}, 2, kKeyShifts},
    {{"Logdata backup", "Backup hist.  "}, 1, kKeyBackup},
    {{"Show diskstatus", "Ver estado disc"}, 6, kKeyDiskStatus},
};
constexpr int kMenuColumn = 38, kMenuRow = 6, kMenuHelpRow = 1;

constexpr uint8_t kFrameAttr = 0x4F;
constexpr std::string_view kStandaloneHeader = " Standalone Trovaldinger ";
constexpr std::string_view kOverviewHeader = " TRV Service Test Oversigt ";
constexpr std::string_view kMissingParameters =
    "trovald parametre ikke laest / er slettet (TROVAL.DAT)";

// The file date line of the overview: the collector's program file in this folder.
std::string FileDateLine() {
  namespace dos = platform::dos;
  dos::SearchRec s;
  dos::FindFirst("TROVALD.EXE", dos::kAnyFile, s);
  if (dos::DosError != 0) return " Filedate    not found";
  platform::DateTime t = dos::UnpackTime(s.time);
  // Day and month go out without leading zeros and a colon precedes the year, so 5 March 1994
  // reads 5/3:1994.
  return " Filedate    " + std::to_string(t.day) + "/" + std::to_string(t.month) + ":" +
         std::to_string(t.year);
}

std::string Figure(long value) {
  return platform::IntStr(value, 10);
}

void RunItem(uint16_t key) {
  switch (key) {
    case kKeySearch:
      SearchLogData();
      break;
    case kKeyShifts:
      viewer::EditShifts();
      break;
    case kKeyBackup:
      BackupLogData();
      break;
    case kKeyDiskStatus:
      ShowDiskStatus();
      break;
    case kKeyProfilePrint:
      ProfilePrintMenu();
      break;
    default:
      break;
  }
}
}  // namespace

// Initialisers in one file run from top to bottom, so service has to stay defined above these
// three references.
bool& Standalone = service->standalone;
viewer::SearchCriteriaRecord& ServiceParameters = service->parameters;
uint16_t& HardDiskFileCount = service->hardDiskFileCount;

// The record is read as one block of its own size, so a change to its layout also changes how an
// existing file is understood.
void ReadServiceParameters() {
  services::ReadRecordFile(kServiceParameterFile, &ServiceParameters,
                           sizeof(viewer::SearchCriteriaRecord), kMissingParameters);
}

void WriteServiceParameters() {
  services::WriteRecordFile(kServiceParameterFile, &ServiceParameters,
                            sizeof(viewer::SearchCriteriaRecord));
}

// Overwrites m without disposing of what it held, so pass an empty pointer; the caller owns the
// new menu and must dispose of it.
void BuildServiceMenu(kit::MenuPtr& m) {
  m = kit::NewMenu();
  kit::AddSubMenu(*m, kMenuColumn, kMenuRow, kMenuHelpRow, "", kit::MenuFrameOf(MenuFrame),
                  kit::MenuColorsOf(MenuColors));
  // Each item's help topic is its key.
  for (const ServiceItem& item : kItems)
    kit::AddMenuItem(*m, item.text(), item.select, item.key, "", item.key);
  kit::PopSubLevel(*m);
  kit::ResetMenu(*m);
}

void ShowServiceOverview() {
  kit::WindowPtr w = kit::MakeWindow(1, 1, 78, 24, true, true, false, kFrameAttr, kFrameAttr,
                                     kFrameAttr, kOverviewHeader);
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  // Both figures are taken before the first line is written, so they describe one state of the
  // heap, with this window already allocated. Their difference below is the free memory outside
  // the largest block: 300000 free with a largest block of 250000 shows 50000.
  const long free = platform::MemAvail(), largest = platform::MaxAvail();
  kit::WriteLn();
  kit::WriteLn(" Trovaldinger version nr  1.00");
  kit::WriteLn(FileDateLine());
  kit::WriteLn();
  kit::WriteLn("Sum of all free blocks in the heap :                   " + Figure(free));
  kit::WriteLn("Size of the largest contiguous free block in the heap :" + Figure(largest));
  kit::WriteLn();
  kit::WriteLn("Sum of all fragmentet block in the heap :              " + Figure(free - largest));
  kit::WriteLn();
  kit::WriteLn("Filer Paa harddisk : " + std::to_string(HardDiskFileCount));
  kit::WriteLn();
  kit::WriteLn("Overlay Getbuf :                           " + Figure(platform::OvrGetBuf()));
  kit::WriteLn("Overlay GetRetry :                         " + Figure(platform::OvrGetRetry()));
  kit::WriteLn("Overlay TrapCount :                        " + Figure(platform::OvrTrapCount));
  kit::WriteLn("Overlay LoadCount :                        " + Figure(platform::OvrLoadCount));
  kit::WriteLn("Overlay FileMode :                         " + Figure(platform::OvrFileMode));
  kit::WriteLn();
  kit::ReadKeyWord();
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

void ServiceMainBody() {
  // 1. The module initialisations, the overlay start-up first.
  services::InitOverlays();
  help::StartupResetInit();
  services::CommonDeclInit();
  platform::pc().printer->Open();  // LPT1 in raw mode for the whole run
  services::VectorSlotsInit();
  help::InitKeyHook();
  services::TimerInit();
  ServiceSupportInit();
  viewer::LogScanToolsInit();
  LogSearchInit();
  viewer::ShiftEditorInit();
  LogBackupInit();
  DiskStatusInit();
  // 2. Any command-line word means the caller's screen stays.
  Standalone = platform::dos::ParamCount() == 0;
  // 3. The help file, and the help hook of every unit that answers F1.
  help::HelpAttributes = help::HelpColors;
  help::OpenHelpFile();
  kit::SetHelpRoutines(help::HelpHook);
  // 4.-6. The files of the collector the units use.
  viewer::ReadShiftFile();
  cycle::LoadHook();
  services::InitDefaults();
  services::ReadConfigFile();
  services::ReadProfileSettingsFile();
  services::ReadSideConfigFile();
  services::ReadBarcodeTextFile();
  // 7. Alone, the program frames the screen below the top row.
  kit::WindowPtr frame = nullptr;
  // The end of the function tests Standalone again before it disposes of frame, so the flag must
  // keep its value for the whole run; without the frame the pointer stays null.
  if (Standalone) {
    frame = kit::MakeWindow(1, 2, 80, 25, true, true, false, kFrameAttr, kFrameAttr, kFrameAttr,
                            kStandaloneHeader);
    if (!frame || !kit::DisplayWindow(frame)) services::FatalOutOfMemory();
  }
  // 8. A select character chooses its item at once, unless two items share it.
  kit::MenuSelectChooses = true;
  // 9., 10. The menu, and Ctrl-T for the overview.
  kit::MenuPtr menu = nullptr;
  BuildServiceMenu(menu);
  // The menu is the program's to its end, also when an item or a key ends the program.
  std::unique_ptr<kit::Menu> menuOwner(menu);
  if (!kit::AddMenuCommand(*menu, kit::kKeyCtrlT, ServiceOverviewCommand))
    services::FatalOutOfMemory();
  uint8_t command = 0;
  do {
    // command tells how the choice ended and key which item was meant; a command that is neither
    // the overview, a selection nor the exit just goes round to the menu again.
    uint16_t key = kit::MenuChoice(*menu, command);
    if (command == ServiceOverviewCommand) {
      ShowServiceOverview();
      key = 0;
    }
    if (command == kit::kMenuSelect) RunItem(key);
  } while (command != kit::kMenuExit);
  kit::EraseMenu(*menu, false);
  // release gives up ownership before DisposeMenu frees the menu; otherwise menuOwner would free
  // it a second time when the function returns.
  menu = menuOwner.release();
  kit::DisposeMenu(menu);
  // Alone, the program leaves grey on black (07h) and a normal cursor behind. Started with a
  // command-line word it touches neither here, as the screen belongs to the caller.
  if (Standalone) {
    kit::DisposeWindow(frame);
    kit::TextAttr = 0x07;
    kit::NormalCursor();
  }
}

}  // namespace tools
