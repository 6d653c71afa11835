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
#include <map>
#include <new>
#include <string>
#include <unordered_map>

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

// The run-time error line ("Runtime error 201 at 0000:0C4A.") is written through this hook
// when the program ends: the kit installs the writer that puts it on the text screen (or,
// for a plain DOS program, on standard output). Without one it goes to standard error.
using RunTimeErrorLineWriter = void (*)(const std::string& line);
void SetRunTimeErrorLineWriter(RunTimeErrorLineWriter writer);
// Error numbers the run time uses.
inline constexpr int kRangeCheckError = 201;
inline constexpr int kHeapOverflowError = 203;
inline constexpr int kFileNotOpenError = 103;

// The address shown in run-time error lines.
std::string RunErrorAddressText();

// Runs the exit chain now (what Halt and a normal end do first). A Halt inside an exit
// procedure changes the exit code and the chain goes on with the next procedure.
void RunExitChain();

// Heap with a settable budget (setting HEAP, in bytes). Blocks lie in one address range of
// the budget's size, taken first fit, so a heap with holes can refuse a block that MemAvail
// would cover, as the real one did. GetMem answers nil when no free stretch can hold the
// block, as the allocation unit of the system's run time did. The heap frees whatever it
// still holds when the PC goes.
class Heap {
 public:
  explicit Heap(std::size_t budget) : budget_(budget) {}
  ~Heap();
  Heap(const Heap&) = delete;
  Heap& operator=(const Heap&) = delete;

  // A zero-filled block, or nullptr.
  void* GetMem(std::size_t size);
  // Gives back a block of this heap (its size as it was taken; the size argument is the
  // caller's and is not trusted). A pointer the heap never gave out is run-time error 204.
  void FreeMem(void* p, std::size_t size);
  // All free bytes, and the largest free stretch.
  std::size_t MemAvail() const;
  std::size_t MaxAvail() const;
  std::size_t Budget() const { return budget_; }
  // A smaller budget than what is in use leaves the blocks alone and refuses new ones.
  void SetBudget(std::size_t budget) { budget_ = budget; }
  std::size_t Used() const { return used_; }
  std::size_t BlockCount() const { return blocks_.size(); }

 private:
  struct Block {
    std::size_t size;  // bytes of the address range the block takes (at least 1)
    void* memory;
  };
  std::size_t budget_;
  std::size_t used_ = 0;
  std::map<std::size_t, Block> blocks_;            // by start in the address range
  std::unordered_map<void*, std::size_t> starts_;  // start of each block by its memory
};

inline constexpr int kInvalidPointerError = 204;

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
