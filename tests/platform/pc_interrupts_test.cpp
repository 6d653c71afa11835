// Interrupt vectors, the interrupt flag and request lines served through the controller.
#include <gtest/gtest.h>

#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using testsupport::PcTest;

int lineTwoCalls = 0;
bool lineTwoSendsEoi = true;
void LineTwoHandler() {
  ++lineTwoCalls;
  EXPECT_FALSE(InterruptsEnabled());  // entered with the flag clear
  if (lineTwoSendsEoi) Out8(0x20, 0x20);
}

int timerCalls = 0;
FarPointer savedTimer;
void TimerHook() {
  ++timerCalls;
  pc().interrupts->Call(savedTimer);  // chain to the BIOS tick
}

int userTicks = 0;
void UserTick() {
  ++userTicks;
}

uint8_t InService() {
  Out8(0x20, 0x0B);
  return In8(0x20);
}

class InterruptsTest : public PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    lineTwoCalls = 0;
    lineTwoSendsEoi = true;
    timerCalls = 0;
    userTicks = 0;
  }
};

TEST_F(InterruptsTest, VectorsStartAtTheBiosAndKeepWhatIsSet) {
  EXPECT_EQ(GetIntVec(0x08), kBiosTimerTick);
  EXPECT_EQ(GetIntVec(0x0A).segment, 0xF000);
  FarPointer a = InterruptProcAddress(LineTwoHandler);
  FarPointer b = InterruptProcAddress(TimerHook);
  EXPECT_EQ(InterruptProcAddress(LineTwoHandler), a);
  EXPECT_NE(a, b);
  EXPECT_FALSE(a.IsNil());
  EXPECT_EQ(InterruptProcAt(a), &LineTwoHandler);
  EXPECT_EQ(InterruptProcAt(FarPointer{0x1234, 0x5678}), nullptr);

  FarPointer old = GetIntVec(0x0A);
  SetIntVec(0x0A, a);
  EXPECT_EQ(GetIntVec(0x0A), a);
  // The table is memory at 0000:0000, four bytes a vector.
  EXPECT_EQ(MemRead16(0, 0x0A * 4), a.offset);
  EXPECT_EQ(MemRead16(0, 0x0A * 4 + 2), a.segment);
  MemWrite16(0, 0x0A * 4, old.offset);
  MemWrite16(0, 0x0A * 4 + 2, old.segment);
  EXPECT_EQ(GetIntVec(0x0A), old);
}

TEST_F(InterruptsTest, RaisedLineIsServedWhenFlagAndMaskAllowIt) {
  SetIntVec(0x0A, InterruptProcAddress(LineTwoHandler));
  uint8_t mask = In8(0x21);
  Out8(0x21, mask & ~0x04);

  RaiseIrq(2);
  EXPECT_EQ(lineTwoCalls, 1);
  EXPECT_TRUE(InterruptsEnabled());  // IRET set the flag again

  Out8(0x21, mask | 0x04);
  RaiseIrq(2);
  RaiseIrq(2);  // lost: one request per line waits
  EXPECT_EQ(lineTwoCalls, 1);
  Out8(0x20, 0x0A);
  EXPECT_EQ(In8(0x20) & 0x04, 0x04);
  Out8(0x21, mask & ~0x04);
  EXPECT_EQ(lineTwoCalls, 2);

  DisableInterrupts();
  RaiseIrq(2);
  EXPECT_EQ(lineTwoCalls, 2);
  EnableInterrupts();
  EXPECT_EQ(lineTwoCalls, 3);

  // Without its end of interrupt the line stays in service and holds the next request.
  lineTwoSendsEoi = false;
  RaiseIrq(2);
  RaiseIrq(2);
  EXPECT_EQ(lineTwoCalls, 4);
  EXPECT_EQ(InService() & 0x04, 0x04);
  lineTwoSendsEoi = true;
  Out8(0x20, 0x20);
  EXPECT_EQ(lineTwoCalls, 5);
  EXPECT_EQ(InService(), 0);
}

TEST_F(InterruptsTest, UnhookedLineIsEndedByTheBios) {
  Out8(0x21, 0x00);
  RaiseIrq(5);
  EXPECT_EQ(InService(), 0);
  Out8(0x20, 0x0A);
  EXPECT_EQ(In8(0x20) & 0x20, 0);
}

TEST_F(InterruptsTest, HookedTimerIsCalledForEveryTickAndCanChain) {
  Pc().clock.AdvanceTo(Pc().pit->NextPeriodEndNs() + 5 * kNsPerUs);
  uint32_t t0 = Pc().bios->TickCount();
  savedTimer = GetIntVec(0x08);
  SetIntVec(0x08, InterruptProcAddress(TimerHook));
  Pc().clock.Advance(3 * PitClocksToNs(65536));
  EXPECT_EQ(Pc().bios->TickCount(), t0 + 3);
  EXPECT_EQ(timerCalls, 3);
  SetIntVec(0x08, savedTimer);
  Pc().clock.Advance(2 * PitClocksToNs(65536));
  EXPECT_EQ(Pc().bios->TickCount(), t0 + 5);
  EXPECT_EQ(timerCalls, 3);
  // The BIOS tick calls the user tick vector 1Ch on every tick.
  SetIntVec(0x1C, InterruptProcAddress(UserTick));
  Pc().clock.Advance(4 * PitClocksToNs(65536));
  EXPECT_EQ(Pc().bios->TickCount(), t0 + 9);
  EXPECT_EQ(userTicks, 4);
}

}  // namespace
