#include "cycle/interactive_units.h"

#include "cycle/setup/setup_menu.h"
#include "cycle/setup/users.h"
#include "platform/module_state.h"

namespace cycle {

namespace {
struct InteractiveUnitsState {
  uint8_t accessLock = 0;
};
platform::Global<InteractiveUnitsState> units;
}  // namespace

uint8_t& AccessLock = units->accessLock;

void EscMenu() {
  RunSetupMenu();
}
// The idle time logs out whoever is logged in, so an unattended collector does not stay
// open to changes.
void IdleTimeElapsed(uint8_t flag) {
  if (flag == 1) LogOut(kIULogOutIdle);
}

}  // namespace cycle
