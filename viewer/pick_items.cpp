/*
 * Passes the start-up reset on to platform::StandIn under its name.
 */
#include "viewer/pick_items.h"

#include "platform/pc/standin.h"

namespace viewer {

void StartupReset() {
  platform::StandIn("StartupReset");
}

}  // namespace viewer
