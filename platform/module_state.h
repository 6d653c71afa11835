// Global state of a module. The system keeps its tables and variables global for the whole
// run; each module keeps them in one struct held by a Global<>, which a new PC resets to
// its start values, so that every test starts from a clean program.
//
//   struct FlowCardState { uint8_t output1 = 0; ... };
//   platform::Global<FlowCardState> flowCards;          // in the module's .cpp
//   uint8_t& FlowCard1OutputShadow = flowCards->output1;  // the system's own name
#pragma once

#include <functional>

namespace platform {

void RegisterModuleReset(std::function<void()> reset);
// Runs every registered reset; a new Pc calls it.
void ResetModuleStates();

template <class T>
class Global {
 public:
  Global() {
    RegisterModuleReset([this] { value_ = T{}; });
  }
  Global(const Global&) = delete;
  Global& operator=(const Global&) = delete;
  T& operator*() { return value_; }
  T* operator->() { return &value_; }
  T& get() { return value_; }

 private:
  T value_{};
};

}  // namespace platform
