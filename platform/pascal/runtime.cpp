#include "platform/pascal/runtime.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "platform/pc/module_state.h"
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
std::string RunErrorAddressText() { return "0000:0C4A"; }

void WriteRunTimeErrorLine(const std::string& line);  // kit/crt.cpp, or standard output

void RunExitChain() {
  if (runTime->inExitChain) return;
  runTime->inExitChain = true;
  while (ExitProc != nullptr) {
    ExitProcedure p = ExitProc;
    ExitProc = nullptr;
    try {
      p();
    } catch (const ProgramHalt& h) {
      ExitCode = h.code;
    }
  }
  runTime->inExitChain = false;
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

void* Heap::GetMem(std::size_t size) {
  if (size > budget_ - used_) return nullptr;
  void* p = std::calloc(1, size ? size : 1);
  if (!p) return nullptr;
  used_ += size;
  return p;
}

void Heap::FreeMem(void* p, std::size_t size) {
  if (!p) return;
  std::free(p);
  used_ -= size <= used_ ? size : used_;
}

void* GetMem(std::size_t size) { return pc().heap->GetMem(size); }
void FreeMem(void* p, std::size_t size) { pc().heap->FreeMem(p, size); }
long MemAvail() { return static_cast<long>(pc().heap->MemAvail()); }
long MaxAvail() { return static_cast<long>(pc().heap->MaxAvail()); }

}  // namespace platform
