/*
 * Keeps the list of reset functions and runs them in registration order.
 */
#include "platform/module_state.h"

#include <vector>

namespace platform {

static std::vector<std::function<void()>>& Resets() {
  // Built on first use, so globals in other files can register during static initialisation.
  static std::vector<std::function<void()>> resets;
  return resets;
}

void RegisterModuleReset(std::function<void()> reset) {
  Resets().push_back(std::move(reset));
}

void ResetModuleStates() {
  for (auto& r : Resets()) r();
}

}  // namespace platform
