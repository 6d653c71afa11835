#include "cycle/load_units.h"

#include "platform/pc/standin.h"

namespace cycle {

void ControlLogLoad() {
  platform::StandIn("ControlLogLoad");
}
void LoadHook() {
  platform::StandIn("LoadHook");
}

}  // namespace cycle
