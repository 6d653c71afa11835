// The program's one ordered list of clean-up steps, which every way out of it runs: the end
// of a program's run, exit() and the return from main, std::terminate, and a crash signal
// (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT), after which the signal goes on to whatever
// handled it before. The steps run newest first, each once: what was set up last is undone
// first. A crash runs only each step's crash form, which may do no more than a signal
// handler may (no allocation, no locks, only async-signal-safe calls).
//
// A step belongs to its handle: when the handle goes, the step is off the list.
#pragma once

#include <cstdint>

namespace platform::host {

class ExitStep {
 public:
  ExitStep() = default;
  ExitStep(ExitStep&& other) noexcept;
  ExitStep& operator=(ExitStep&& other) noexcept;
  ExitStep(const ExitStep&) = delete;
  ExitStep& operator=(const ExitStep&) = delete;
  ~ExitStep() { Remove(); }

  // Runs the step now, if it is still on the list, and takes it off.
  void RunNow();
  void Remove();
  bool Listed() const;

 private:
  friend ExitStep AddExitStep(void (*run)(void*), void (*crash)(void*), void* context);
  ExitStep(int slot, uint64_t id) : slot_(slot), id_(id) {}
  int slot_ = -1;
  uint64_t id_ = 0;
};

// Adds a step: `run` on an orderly way out, `crash` (may be null: nothing) on a crash, both
// given the context. A full list (16 steps) is a fault of the program: std::terminate.
[[nodiscard]] ExitStep AddExitStep(void (*run)(void*), void (*crash)(void*), void* context);
// Runs every step on the list, newest first, and empties it.
void RunExitSteps();

}  // namespace platform::host
