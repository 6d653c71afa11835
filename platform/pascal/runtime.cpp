#include "platform/pascal/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/module_state.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
struct RunTimeState {
  ExitProcedure exitProc = nullptr;
  int exitCode = 0;
  bool errorPending = false;
  int errorCode = 0;
  bool inExitChain = false;
};
Global<RunTimeState> runTime;
}  // namespace

ExitProcedure& ExitProc = runTime->exitProc;
int& ExitCode = runTime->exitCode;

// The system's code has no segments here; every run-time error reports the same address
// inside the program's main code segment.
std::string RunErrorAddressText() {
  return "0000:0C4A";
}

namespace {
RunTimeErrorLineWriter errorLineWriter = nullptr;

void WriteRunTimeErrorLine(const std::string& line) {
  if (errorLineWriter) {
    errorLineWriter(line);
  } else {
    std::fprintf(stderr, "%s\n", line.c_str());
  }
}
}  // namespace

void SetRunTimeErrorLineWriter(RunTimeErrorLineWriter writer) {
  errorLineWriter = writer;
}

void RunExitChain() {
  if (runTime->inExitChain) return;
  runTime->inExitChain = true;
  // Whatever an exit procedure throws besides a Halt, the chain must not stay marked as
  // running, or every later Halt would skip it.
  struct ChainEnd {
    ~ChainEnd() { runTime->inExitChain = false; }
  } chainEnd;
  while (ExitProc != nullptr) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    try {
      p();
    } catch (const ProgramHalt& h) {
      ExitCode = h.code;
    }
  }
}

[[noreturn]] void Halt(int code) {
  ExitCode = code;
  if (runTime->inExitChain) throw ProgramHalt{code};  // the chain takes it and goes on
  RunExitChain();
  if (runTime->errorPending) {
    runTime->errorPending = false;
    WriteRunTimeErrorLine("Runtime error " + std::to_string(runTime->errorCode) + " at " +
                          RunErrorAddressText() + ".");
  }
  throw ProgramHalt{ExitCode};
}

[[noreturn]] void RunError(int code) {
  runTime->errorPending = true;
  runTime->errorCode = code;
  Halt(code);
}

Heap::~Heap() {
  for (auto& [start, block] : blocks_) std::free(block.memory);
}

void* Heap::GetMem(std::size_t size) {
  std::size_t need = size ? size : 1;
  if (need > budget_) return nullptr;
  // First stretch between blocks (or after the last) that holds the block.
  std::size_t at = 0;
  bool found = false;
  for (auto& [start, block] : blocks_) {
    if (start >= at && start - at >= need) {
      found = true;
      break;
    }
    at = start + block.size;
  }
  if (!found && (at > budget_ || budget_ - at < need)) return nullptr;
  void* p = std::calloc(1, need);
  if (!p) return nullptr;
  blocks_.emplace(at, Block{need, p});
  starts_.emplace(p, at);
  used_ += need;
  return p;
}

void Heap::FreeMem(void* p, std::size_t) {
  if (!p) return;
  auto s = starts_.find(p);
  if (s == starts_.end()) RunError(kInvalidPointerError);
  auto b = blocks_.find(s->second);
  used_ -= b->second.size;
  std::free(b->second.memory);
  blocks_.erase(b);
  starts_.erase(s);
}

std::size_t Heap::MemAvail() const {
  return used_ < budget_ ? budget_ - used_ : 0;
}

std::size_t Heap::MaxAvail() const {
  std::size_t best = 0, at = 0;
  for (auto& [start, block] : blocks_) {
    if (start > at && start - at > best) best = start - at;
    at = start + block.size;
  }
  if (budget_ > at && budget_ - at > best) best = budget_ - at;
  return best;
}

void* GetMem(std::size_t size) {
  return pc().heap->GetMem(size);
}
void FreeMem(void* p, std::size_t size) {
  pc().heap->FreeMem(p, size);
}
long MemAvail() {
  return static_cast<long>(pc().heap->MemAvail());
}
long MaxAvail() {
  return static_cast<long>(pc().heap->MaxAvail());
}

}  // namespace platform
