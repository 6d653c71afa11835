// Program ending and the heap, as the run time of the system's programs had them.
//
// Exit procedures: ExitProc holds the procedure to run at the end. A module that installs
// one keeps the previous value and puts it back when its procedure runs, so that at every
// end (normal, Halt, run-time error) the procedures run newest first:
//     SavedExitProc = platform::ExitProc;  platform::ExitProc = MyExit;
//     void MyExit() { platform::ExitProc = SavedExitProc; ... }
//
// Halt(code) runs the exit chain and then ends the program by throwing ProgramHalt, which
// the program's main (RunProgram) or a test catches; so in a test a halt returns its code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

using ExitProcedure = void (*)();

// The exit procedure in force (nil when none is left to run).
extern ExitProcedure& ExitProc;
// The code the program ends with.
extern int& ExitCode;

struct ProgramHalt {
  int code;
};

// Ends the program with the given exit code after running the exit chain.
[[noreturn]] void Halt(int code = 0);
// Ends the program with a run-time error: the exit chain runs, then the line
// "Runtime error <n> at <ssss>:<oooo>." is written and the exit code is n.
[[noreturn]] void RunError(int code);
// Error numbers the run time uses.
inline constexpr int kRangeCheckError = 201;
inline constexpr int kHeapOverflowError = 203;
inline constexpr int kFileNotOpenError = 103;

// The address shown in run-time error lines.
std::string RunErrorAddressText();

// Runs the exit chain now (what Halt and a normal end do first). A Halt inside an exit
// procedure changes the exit code and the chain goes on with the next procedure.
void RunExitChain();

// Heap with a settable budget (setting HEAP, in bytes). GetMem answers nil when the
// budget cannot hold the block, as the allocation unit of the system's run time did.
class Heap {
 public:
  explicit Heap(std::size_t budget) : budget_(budget) {}
  void* GetMem(std::size_t size);
  void FreeMem(void* p, std::size_t size);
  std::size_t MemAvail() const { return budget_ - used_; }
  std::size_t MaxAvail() const { return budget_ - used_; }
  std::size_t Budget() const { return budget_; }
  void SetBudget(std::size_t budget) { budget_ = budget; }
  std::size_t Used() const { return used_; }

 private:
  std::size_t budget_;
  std::size_t used_ = 0;
};

void* GetMem(std::size_t size);
void FreeMem(void* p, std::size_t size);
long MemAvail();
long MaxAvail();

// A block of the heap typed as one record; nullptr when the heap cannot hold it.
template <class T>
T* NewRecord() {
  void* p = GetMem(sizeof(T));
  return p ? new (p) T{} : nullptr;
}

}  // namespace platform
