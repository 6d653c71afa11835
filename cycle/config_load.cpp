#include "cycle/config_load.h"

#include "platform/pc/standin.h"
#include "services/message_boxes.h"

namespace cycle {

void LoadConfiguration() {
  platform::StandIn("LoadConfiguration");
  services::InitDefaults();
}

}  // namespace cycle
