/*
 * Turns one waiting key into one action and tells the caller whether the running cycle must be
 * given up. KeyDispatcher reads the key word, and Dispatch compares it with the known keys in turn
 * and runs the first match, whose return value travels back to the caller. The page handlers
 * switch output 5 off first and on again last, so a new early exit between the two would leave it
 * off.
 */
#include "cycle/key_dispatcher.h"

#include <string_view>

#include "cycle/config_flags.h"
#include "cycle/config_load.h"
#include "cycle/cycle_variables.h"
#include "cycle/interactive_units.h"
#include "cycle/overlay_units.h"
#include "cycle/page_requests.h"
#include "cycle/position_table.h"
#include "cycle/process_screen.h"
#include "machine/cmos_sync.h"
#include "machine/flow_cards.h"
#include "machine/flow_regulation.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/plc_event_file.h"

namespace cycle {

namespace {

namespace kit = platform::kit;

struct DispatcherState {
  uint16_t lastKeyWord = 0;
  int32_t plcPageTime = 0;
};
platform::Global<DispatcherState> dispatcher;

using platform::kit::kKeyCtrlG;
using platform::kit::kKeyCtrlL;
using platform::kit::kKeyEsc;
using platform::kit::kKeyF3;
using platform::kit::kKeyF4;
using platform::kit::kKeyF5;
constexpr uint16_t kEventCtrlG = 59;

// The editor keys with their journal numbers and command lines.
struct EditorKey {
  uint16_t key;
  uint16_t event;
  std::string_view commandLine;
};
// The high byte is the scan code and the low byte 0, since function keys carry no character:
// 0x4100 is scan code 0x41, F7.
constexpr EditorKey kEditorKeys[] = {
    {0x4100, 55, "ED.EXE TEXTF7.TXT"},
    {0x4200, 56, "ED.EXE TEXTF8.TXT"},
    {0x4300, 57, "ED.EXE TEXTF9.TXT"},
    {0x4400, 58, "ED.EXE TEXTF10.TXT OKTOSAVE"},
};

// A page over the whole screen: output 5 off, the screen saved, the page between its two
// journal entries, the screen back, output 5 on.
template <class Page>
void SavedScreenPage(uint16_t event, Page page) {
  machine::SetFlowCardOutput5(false);
  // Taken before the page draws, as RestoreWindow needs the untouched 80 x 25 screen.
  kit::ScreenSave* save = kit::SaveWindow(1, 1, 80, 25);
  if (save == nullptr) services::FatalOutOfMemory();
  RecordSystemEvent(1, event, 0, "System");
  page();
  RecordSystemEvent(0, event, 0, "System");
  kit::RestoreWindow(save);
  machine::SetFlowCardOutput5(true);
}

// The position table is rebuilt after every visit to the menu, but the screen is redrawn only when
// the menu wrote the configuration. Clearing ConfigWritten keeps the next Esc from redrawing for
// the same write.
void EscKey() {
  machine::ResetSetPoints(1);
  machine::ResetSetPoints(2);
  machine::SetFlowCardOutput5(false);
  LoadConfiguration();
  EscMenu();
  BuildPositionTable();
  if (ConfigWritten != 0) {
    DrawProcessScreen();
    ShowDate();
    F5SwitchAux = 0;
    ProcessScreenHook();
    ConfigWritten = 0;
  }
  machine::SetFlowCardOutput5(true);
  kit::HiddenCursor();
}

// User number 0 passes without a look at UserTable; any other number needs the right in its own
// entry.
bool PlcPageOpens() {
  if (!PlcPageAllowed() || AccessLock != 0) return false;
  return services::CurrentUser == 0 || services::UserTable[services::CurrentUser].PlcPageRight != 0;
}

void F4Key() {
  machine::SetFlowCardOutput5(false);
  if (PlcPageOpens()) {
    RecordSystemEvent(1, kEventPlcPage, 0, "System");
    // The PLC display page runs with output 5 on, unlike the other pages.
    machine::SetFlowCardOutput5(true);
    // Cleared before the page runs, so a request raised meanwhile is not wiped here.
    PageRequest = 0;
    if (services::ConfigRecord.F4PageVariant != 0)
      ShowPlcPageA();
    else
      ShowPlcPageB();
    RecordSystemEvent(0, kEventPlcPage, 0, "System");
    PlcPageTime = kit::CurrentTime();
  }
  // Needed for the refused page, which skips the block above with the output still off.
  machine::SetFlowCardOutput5(true);
  machine::SyncClockFromRtc();
}

void F3Key() {
  machine::SetFlowCardOutput5(false);
  RecordSystemEvent(1, kEventErrorBufferPage, 0, "System");
  services::ReadPlcEventFile();
  PageRequest = 0;
  ShowErrorBufferPage();
  RecordSystemEvent(0, kEventErrorBufferPage, 0, "System");
  machine::SetFlowCardOutput5(true);
}

// Runs the action of the key; true when it ends the cycle.
bool Dispatch(uint16_t key) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  if (key == kKeyEsc) {
    EscKey();
    return true;
  }
  if (key == kKeyCtrlL && config.ControlLogOn != 0) {
    SavedScreenPage(kEventControlLogPage, ShowControlLogPage);
    return true;
  }
  // With the page not configured, F4 matches nothing further down and returns false, so the clock
  // is not set either.
  if (key == kKeyF4 && config.PlcDisplayPage == 1) {
    F4Key();
    return false;
  }
  if (key == kKeyF3) {
    F3Key();
    return false;
  }
  for (const EditorKey& e : kEditorKeys) {
    if (key != e.key) continue;
    SavedScreenPage(e.event, [&e] { RunEditor(e.commandLine); });
    return false;
  }
  if (key == kKeyCtrlG) {
    SavedScreenPage(kEventCtrlG, CtrlGAction);
    return true;
  }
  if (key == kKeyF5) F5Switch = F5Switch == 0 ? 1 : 0;
  return false;
}

}  // namespace

uint16_t& LastKeyWord = dispatcher->lastKeyWord;
int32_t& PlcPageTime = dispatcher->plcPageTime;

bool KeyDispatcher() {
  bool result = false;
  if (kit::KeyPressed()) {
    ShowStatusText(" ");
    ShowKeyHelp(0);
    LastKeyWord = kit::ReadKeyWord();
    // IdleTimer is set after the action returns, so time spent in a page is not idle time: a key
    // at 1000 s whose page closes at 1600 s leaves 1600.
    result = Dispatch(LastKeyWord);
    // Every key read counts as activity, also one without an action.
    IdleTimer = kit::CurrentTime();
  }
  // Comes after the dispatch, so a log change made by the action is written in the same call.
  if (services::IULogChanged != 0) services::WriteIULog();
  return result;
}

}  // namespace cycle
