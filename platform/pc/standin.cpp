/*
 * Counts calls by name in one shared map; a name gets its entry at its first call.
 */
#include "platform/pc/standin.h"

#include "platform/module_state.h"

namespace platform {

namespace {
struct StandInState {
  std::map<std::string, int> calls;
};
Global<StandInState> standIns;
}  // namespace

void StandIn(const char* name) {
  ++standIns->calls[name];
}

const std::map<std::string, int>& StandInCalls() {
  return standIns->calls;
}

}  // namespace platform
