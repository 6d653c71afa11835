#include "cycle/load_units.h"

#include "platform/pc/standin.h"
#include "services/log_files.h"

namespace cycle {

void ControlLogLoad() {
  services::ScanControlLogs();
}
void LoadHook() {
  platform::StandIn("LoadHook");
}

}  // namespace cycle
