/*
 * Each of the three screen functions makes one call, passing its own name.
 */
#include "cycle/setup_moulds.h"

#include "platform/pc/standin.h"

namespace cycle {

void MouldsScreen() {
  platform::StandIn("MouldsScreen");
}

void CountersScreen() {
  platform::StandIn("CountersScreen");
}

void UsersScreen() {
  platform::StandIn("UsersScreen");
}

}  // namespace cycle
