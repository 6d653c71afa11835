#include "cycle/interactive_units.h"

#include "platform/module_state.h"
#include "platform/pc/standin.h"

namespace cycle {

namespace {
struct InteractiveUnitsState {
  uint8_t accessLock = 0;
};
platform::Global<InteractiveUnitsState> units;
}  // namespace

uint8_t& AccessLock = units->accessLock;

void EscMenu() {
  platform::StandIn("EscMenu");
}
bool PlcPageAllowed() {
  platform::StandIn("PlcPageAllowed");
  return true;
}
void ShowPlcPageA() {
  platform::StandIn("ShowPlcPageA");
}
void ShowPlcPageB() {
  platform::StandIn("ShowPlcPageB");
}
void ShowControlLogPage() {
  platform::StandIn("ShowControlLogPage");
}
void RunEditor(std::string_view) {
  platform::StandIn("RunEditor");
}
void CtrlGAction() {
  platform::StandIn("CtrlGAction");
}
void IdleTimeElapsed(uint8_t) {
  platform::StandIn("IdleTimeElapsed");
}
bool PrintProfile(uint8_t) {
  platform::StandIn("PrintProfile");
  return true;
}

}  // namespace cycle
