// Global state of a module. The system keeps its tables and variables global for the whole
// run; each module keeps them in one struct held by a Global<>, which a new PC resets to
// its start values, so that every test starts from a clean program.
//
//   struct FlowCardState { uint8_t output1 = 0; ... };
//   platform::Global<FlowCardState> flowCards;          // in the module's .cpp
//   uint8_t& FlowCard1OutputShadow = flowCards->output1;  // the system's own name
//
// Where state lives:
// - On the PC object (platform::Pc, built anew for every program run and every test): the
//   devices and what the hardware and DOS hold: clock, port bus and memory windows, timer,
//   interrupt controller and vectors, CMOS clock, UARTs and their lines, video memory, key
//   buffer, speaker, printer, DOS handles and drives, the heap, the backend.
// - In module globals (a Global<> per module): the variables of the run-time library (the
//   exit chain, ExitCode, IOResult, the random seed, the kit's window stack and text
//   attributes, the program variant) and the system's own tables and variables. A new PC
//   resets them all, before its devices are built.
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
