/*
 * Keeps three help routine pointers in module state. The public references alias them, so
 * assigning through one reference and calling SetHelpRoutines change the same pointers; CallHelp
 * tests the pointer it is handed before calling it.
 */
#include "platform/kit/help_routines.h"

#include "platform/module_state.h"

namespace platform::kit {

namespace {
struct HelpRoutineState {
  HelpRoutine pick = nullptr;
  HelpRoutine menu = nullptr;
  HelpRoutine entry = nullptr;
};
Global<HelpRoutineState> routines;
}  // namespace

HelpRoutine& PickHelpRoutine = routines->pick;
HelpRoutine& MenuHelpRoutine = routines->menu;
HelpRoutine& EntryHelpRoutine = routines->entry;

void SetHelpRoutines(HelpRoutine routine) {
  routines->pick = routines->menu = routines->entry = routine;
}

bool CallHelp(HelpRoutine routine, uint8_t unitCode, const void* id, uint16_t topic) {
  if (!routine) return false;
  routine(unitCode, id, topic);
  return true;
}

}  // namespace platform::kit
