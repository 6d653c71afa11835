// The end of a program (exit chain, Halt, run-time errors) and the heap.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using RunTimeTest = testsupport::PcTest;

// Three modules each install an exit procedure the way the system's units do.
struct ChainLog {
  std::vector<std::string> ran;
  ExitProcedure savedA = nullptr, savedB = nullptr, savedC = nullptr;
  int codeSeenByA = -1;
  bool bHalts = false, bFails = false;
};
Global<ChainLog> chain;

void ExitA() {
  ExitProc = chain->savedA;
  chain->ran.push_back("A");
  chain->codeSeenByA = ExitCode;
}
void ExitB() {
  ExitProc = chain->savedB;
  chain->ran.push_back("B");
  if (chain->bHalts) Halt(7);
  if (chain->bFails) RunError(kRangeCheckError);
}
void ExitC() {
  ExitProc = chain->savedC;
  chain->ran.push_back("C");
}

void InstallChain() {
  chain->savedA = ExitProc;
  ExitProc = ExitA;
  chain->savedB = ExitProc;
  ExitProc = ExitB;
  chain->savedC = ExitProc;
  ExitProc = ExitC;
}

const std::vector<std::string> kNewestFirst = {"C", "B", "A"};

TEST_F(RunTimeTest, ExitChainRunsNewestFirstAtEveryEnd) {
  InstallChain();
  RunExitChain();  // a normal end of the main block
  EXPECT_EQ(chain->ran, kNewestFirst);
  EXPECT_EQ(ExitProc, nullptr);

  chain->ran.clear();
  InstallChain();
  EXPECT_EQ(RunUntilHalt([] { Halt(3); }), 3);
  EXPECT_EQ(chain->ran, kNewestFirst);
  EXPECT_EQ(chain->codeSeenByA, 3);

  chain->ran.clear();
  InstallChain();
  EXPECT_EQ(RunUntilHalt([] { RunError(kRangeCheckError); }), 201);
  EXPECT_EQ(chain->ran, kNewestFirst);
  EXPECT_EQ(chain->codeSeenByA, 201);
  EXPECT_EQ(ExitCode, 201);
}

TEST_F(RunTimeTest, HaltInsideAnExitProcedureChangesTheCodeAndTheChainGoesOn) {
  chain->bHalts = true;
  InstallChain();
  EXPECT_EQ(RunUntilHalt([] { Halt(3); }), 7);
  EXPECT_EQ(chain->ran, kNewestFirst);
  EXPECT_EQ(chain->codeSeenByA, 7);
}

TEST_F(RunTimeTest, RunErrorInsideAnExitProcedureEndsWithItsNumber) {
  chain->bFails = true;
  InstallChain();
  EXPECT_EQ(RunUntilHalt([] { Halt(0); }), 201);
  EXPECT_EQ(chain->ran, kNewestFirst);
}

void ExitThrows() {
  throw std::runtime_error("fault in an exit procedure");
}

TEST_F(RunTimeTest, ChainStillRunsAfterAnExitProcedureThrew) {
  ExitProc = ExitThrows;
  EXPECT_THROW(RunExitChain(), std::runtime_error);
  InstallChain();
  EXPECT_EQ(RunUntilHalt([] { Halt(4); }), 4);
  EXPECT_EQ(chain->ran, kNewestFirst);
}

TEST_F(RunTimeTest, ErrorAddressIsFixed) {
  EXPECT_EQ(RunErrorAddressText(), "0000:0C4A");
}

TEST(Heap, BudgetNilAnswerFreeAndReuse) {
  Heap h(100);
  EXPECT_EQ(h.MemAvail(), 100u);
  EXPECT_EQ(h.MaxAvail(), 100u);
  auto* a = static_cast<uint8_t*>(h.GetMem(60));
  ASSERT_NE(a, nullptr);
  for (int i = 0; i < 60; ++i) EXPECT_EQ(a[i], 0) << i;  // blocks come zero-filled
  EXPECT_EQ(h.GetMem(41), nullptr);                      // 40 left
  EXPECT_EQ(h.MemAvail(), 40u);
  void* b = h.GetMem(40);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(h.MemAvail(), 0u);
  EXPECT_EQ(h.MaxAvail(), 0u);
  EXPECT_EQ(h.GetMem(1), nullptr);
  h.FreeMem(a, 60);
  EXPECT_EQ(h.MemAvail(), 60u);
  void* c = h.GetMem(60);
  EXPECT_NE(c, nullptr);
  EXPECT_EQ(h.BlockCount(), 2u);
  h.FreeMem(nullptr, 10);  // nil is left alone
  EXPECT_EQ(h.GetMem(101), nullptr);
  // The heap frees the blocks it still holds when it goes (checked by the leak checkers).
}

TEST(Heap, HolesShowInMaxAvail) {
  Heap h(100);
  void* a = h.GetMem(30);
  void* b = h.GetMem(30);
  void* c = h.GetMem(30);
  ASSERT_TRUE(a && b && c);
  h.FreeMem(b, 30);
  EXPECT_EQ(h.MemAvail(), 40u);
  EXPECT_EQ(h.MaxAvail(), 30u);      // the hole; 10 left at the top
  EXPECT_EQ(h.GetMem(35), nullptr);  // 40 free, but in two pieces
  void* d = h.GetMem(25);            // first fit: into the hole
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(h.MaxAvail(), 10u);
  h.FreeMem(a, 30);
  h.FreeMem(d, 25);
  EXPECT_EQ(h.MaxAvail(), 60u);  // the freed blocks join up in front of c
  EXPECT_EQ(h.MemAvail(), 70u);
}

TEST_F(RunTimeTest, PcHeapFromTheSetting) {
  Restart({{"HEAP", "5000"}});
  EXPECT_EQ(MemAvail(), 5000);
  struct Big {
    uint8_t bytes[4000];
  };
  Big* p = NewRecord<Big>();
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->bytes[3999], 0);
  EXPECT_EQ(MemAvail(), 1000);
  EXPECT_EQ(MaxAvail(), 1000);
  EXPECT_EQ(NewRecord<Big>(), nullptr);
  FreeMem(p, sizeof(Big));
  EXPECT_EQ(MemAvail(), 5000);
  int local = 0;
  EXPECT_EQ(RunUntilHalt([&] { FreeMem(&local, sizeof local); }), kInvalidPointerError);
}

}  // namespace
