#include "platform/host/exit_list.h"

#include <csignal>
#include <cstdlib>
#include <exception>
#include <iterator>

namespace platform::host {

namespace {

struct Slot {
  uint64_t id = 0;  // 0: free
  void (*run)(void*) = nullptr;
  void (*crash)(void*) = nullptr;
  void* context = nullptr;
};

// The list belongs to the process, not to a PC: there is one way out of it. A fixed table,
// so that a crash can walk it without allocating.
constexpr int kSlots = 16;
Slot slots[kSlots];
uint64_t nextId = 1;
int listed = 0;
bool atExitInstalled = false;

constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction previousCrashActions[std::size(kCrashSignals)];
std::terminate_handler previousTerminate = nullptr;

// The newest listed slot, or -1.
int Newest() {
  int best = -1;
  for (int i = 0; i < kSlots; ++i)
    if (slots[i].id != 0 && (best < 0 || slots[i].id > slots[best].id)) best = i;
  return best;
}

void OnCrashSignal(int sig) {
  // Newest first, each once; the slots are emptied as they run, so a second crash inside a
  // step does not run it again.
  for (int i = Newest(); i >= 0; i = Newest()) {
    Slot s = slots[i];
    slots[i].id = 0;
    if (s.crash) s.crash(s.context);
  }
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    if (kCrashSignals[i] == sig) sigaction(sig, &previousCrashActions[i], nullptr);
  std::raise(sig);
}

void OnTerminate() {
  // The steps empty the list, which puts the handler before back and forgets it.
  const std::terminate_handler previous = previousTerminate;
  RunExitSteps();
  if (previous) previous();
  std::abort();
}

void OnExit() {
  RunExitSteps();
}

// The handlers stand while a step is listed, and the ones before them come back after.
void Install() {
  struct sigaction sa {};
  sa.sa_handler = OnCrashSignal;
  sigemptyset(&sa.sa_mask);
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &sa, &previousCrashActions[i]);
  previousTerminate = std::set_terminate(OnTerminate);
  if (!atExitInstalled) {
    std::atexit(OnExit);
    atExitInstalled = true;
  }
}

void Uninstall() {
  for (std::size_t i = 0; i < std::size(kCrashSignals); ++i)
    sigaction(kCrashSignals[i], &previousCrashActions[i], nullptr);
  std::set_terminate(previousTerminate);
  previousTerminate = nullptr;
}

// Takes the slot off the list; its step, when it was still listed.
bool Unlist(int slot, uint64_t id, Slot& taken) {
  if (slot < 0 || slots[slot].id != id) return false;
  taken = slots[slot];
  slots[slot] = Slot{};
  if (--listed == 0) Uninstall();
  return true;
}

}  // namespace

ExitStep::ExitStep(ExitStep&& other) noexcept : slot_(other.slot_), id_(other.id_) {
  other.slot_ = -1;
  other.id_ = 0;
}

ExitStep& ExitStep::operator=(ExitStep&& other) noexcept {
  if (this != &other) {
    Remove();
    slot_ = other.slot_;
    id_ = other.id_;
    other.slot_ = -1;
    other.id_ = 0;
  }
  return *this;
}

void ExitStep::RunNow() {
  Slot s;
  if (Unlist(slot_, id_, s) && s.run) s.run(s.context);
  slot_ = -1;
}

void ExitStep::Remove() {
  Slot s;
  Unlist(slot_, id_, s);
  slot_ = -1;
}

bool ExitStep::Listed() const {
  return slot_ >= 0 && slots[slot_].id == id_;
}

ExitStep AddExitStep(void (*run)(void*), void (*crash)(void*), void* context) {
  for (int i = 0; i < kSlots; ++i) {
    if (slots[i].id != 0) continue;
    if (listed++ == 0) Install();
    slots[i] = Slot{nextId++, run, crash, context};
    return ExitStep(i, slots[i].id);
  }
  std::terminate();
}

void RunExitSteps() {
  for (int i = Newest(); i >= 0; i = Newest()) {
    Slot s;
    Unlist(i, slots[i].id, s);
    if (s.run) s.run(s.context);
  }
}

}  // namespace platform::host
