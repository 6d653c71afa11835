// Timer channel 0, the interrupt controller and the BIOS tick count working together.
#include <gtest/gtest.h>

#include "platform/pc/bios.h"
#include "platform/pc/calendar.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using testsupport::PcTest;

constexpr int64_t kTickPeriodNs = 54925401;  // 65536 timer clocks, rounded up to ns

uint16_t LatchedCount() {
  Out8(0x43, 0x00);
  uint8_t low = In8(0x40);
  uint8_t high = In8(0x40);
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Ticks() {
  uint16_t low = MemRead16(kBiosDataSegment, kBiosTickOffset);
  uint16_t high = MemRead16(kBiosDataSegment, kBiosTickOffset + 2);
  return low | (static_cast<uint32_t>(high) << 16);
}

uint8_t RequestRegister() {
  Out8(0x20, 0x0A);
  return In8(0x20);
}

// The collector's time stamp: tick word and latched count taken together with interrupts
// off, and a tick that the counter's reload marks but the BIOS has not counted yet added.
struct Stamp {
  uint32_t value;
  bool pending;   // the timer request was waiting
  bool adjusted;  // and the count had just reloaded, so the tick was added
};

Stamp ReadTickStamp() {
  DisableInterrupts();
  Out8(0x20, 0x0A);
  Out8(0x43, 0x00);
  uint8_t irr = In8(0x20);
  uint8_t low = In8(0x40);
  uint8_t high = In8(0x40);
  uint16_t count = static_cast<uint16_t>(~(low | (high << 8)));
  uint8_t mask = In8(0x21);
  Out8(0x21, 0xFF);
  uint16_t ticks = MemRead16(kBiosDataSegment, kBiosTickOffset);
  Out8(0x21, mask);
  EnableInterrupts();
  Stamp s{0, (irr & 1) != 0, false};
  if (s.pending && count <= 0xFF) {
    ++ticks;
    s.adjusted = true;
  }
  s.value = (static_cast<uint32_t>(ticks) << 16) | count;
  return s;
}

void SetRateMode(uint8_t control = 0x34) {
  Out8(0x43, control);
  Out8(0x40, 0x00);
  Out8(0x40, 0x00);
}

using TimerTest = PcTest;

TEST_F(TimerTest, CountsDownInModesTwoAndThreeAndHoldsALatch) {
  // Mode 2 with 1000: N down to 1, one step per clock.
  Out8(0x43, 0x34);
  Out8(0x40, 1000 & 0xFF);
  Out8(0x40, 1000 >> 8);
  int64_t loaded = NsToPitClocks(Pc().clock.Now()) + 1;
  for (int64_t wait : {0, 300, 837, 5000}) {
    Pc().clock.Advance(wait);
    uint16_t c = LatchedCount();
    int64_t latchClk = NsToPitClocks(Pc().clock.Now() - 2 * kPortAccessNs);
    EXPECT_EQ(c, 1000 - (latchClk - loaded) % 1000) << wait;
  }
  // A latched count stays while the counter runs on; the next reads are live again.
  Out8(0x43, 0x00);
  uint16_t latched = Pc().pit->Count(0);
  Pc().clock.Advance(300 * kNsPerUs);
  EXPECT_EQ(In8(0x40) | (In8(0x40) << 8), latched);
  EXPECT_NE(In8(0x40) | (In8(0x40) << 8), latched);

  // A count written without a control word is taken at the next reload.
  int64_t end = Pc().pit->NextPeriodEndNs();
  Out8(0x40, 500 & 0xFF);
  Out8(0x40, 500 >> 8);
  EXPECT_EQ(Pc().pit->NextPeriodEndNs(), end);
  Pc().clock.AdvanceTo(end + 10 * kNsPerUs);
  EXPECT_EQ(Pc().pit->NextPeriodEndNs(), PitClocksToNs(NsToPitClocks(end) + 500));

  // Mode 3: even values from N down to 2, twice in each period.
  Out8(0x43, 0x36);
  Out8(0x40, 1000 & 0xFF);
  Out8(0x40, 1000 >> 8);
  for (int i = 0; i < 40; ++i) {
    uint16_t c = LatchedCount();
    EXPECT_EQ(c % 2, 0);
    EXPECT_GE(c, 2);
    EXPECT_LE(c, 1000);
    Pc().clock.Advance(37 * kNsPerUs);
  }

  // Low-byte access: one read gives the whole (8-bit) count.
  Out8(0x43, 0x14);
  Out8(0x40, 200);
  Pc().clock.Advance(20 * kNsPerUs);
  uint8_t first = In8(0x40);
  uint8_t second = In8(0x40);
  EXPECT_LE(first, 200);
  EXPECT_LT(second, first);  // both live low bytes, a little apart
  EXPECT_EQ(Pc().pit->Mode(0), 2);
  EXPECT_EQ(Pc().pit->Reload(0), 200u);
}

TEST_F(TimerTest, CountZeroIsOnePeriodOfAFullTickAndRaisesOneTick) {
  SetRateMode();
  EXPECT_EQ(Pc().pit->Reload(0), 65536u);
  Pc().clock.AdvanceTo(Pc().pit->NextPeriodEndNs() + 5 * kNsPerUs);
  uint32_t t0 = Ticks();
  Stamp a = ReadTickStamp();
  Pc().clock.Advance(kTickPeriodNs);
  EXPECT_EQ(Ticks(), t0 + 1);
  Stamp b = ReadTickStamp();
  // One tick between the stamps is 65536 timer clocks, 54.9 ms; the stamps lie one period
  // plus the 14 us of the first stamp and the tick read apart.
  EXPECT_GE(b.value - a.value, 65536u + 15);
  EXPECT_LE(b.value - a.value, 65536u + 18);
  EXPECT_NEAR((b.value - a.value) * 1000.0 / 1193181.667, 54.94, 0.01);
  Pc().clock.Advance(10 * kTickPeriodNs);
  EXPECT_EQ(Ticks(), t0 + 11);
}

TEST_F(TimerTest, PeriodEndsAreTakenAtTheirNanosecondAcrossNewCounts) {
  Pit& pit = *Pc().pit;
  // Each end is taken exactly when its first timer clock has passed, never a nanosecond
  // before or after, while the counts written between them take effect.
  auto endsAt = [&](int periods) {
    for (int k = 0; k < periods; ++k) {
      const int64_t end = pit.NextPeriodEndNs();
      ASSERT_GT(end, Pc().clock.Now());
      Pc().clock.AdvanceTo(end - 1);
      EXPECT_EQ(pit.TakePeriodEnds(), 0) << k;
      Pc().clock.AdvanceTo(end);
      EXPECT_EQ(pit.TakePeriodEnds(), 1) << k;
    }
  };
  pit.TakePeriodEnds();
  endsAt(2);  // the BIOS square wave
  SetRateMode(0x34);
  Out8(0x40, 0xE8);
  Out8(0x40, 0x03);  // 1000 clocks, taken at the end of the period under way
  endsAt(3);
  EXPECT_EQ(pit.Reload(0), 1000u);
  Out8(0x43, 0x30);
  Out8(0x40, 0x64);
  Out8(0x40, 0x00);  // a single countdown of 100 clocks from now
  endsAt(1);
  Pc().clock.Advance(10 * kNsPerMs);
  EXPECT_EQ(pit.TakePeriodEnds(), 0);  // and no end after it
  Out8(0x40, 0x64);
  Out8(0x40, 0x00);  // the countdown again
  endsAt(1);
}

TEST_F(TimerTest, StampsNeverGoBackAcrossATick) {
  SetRateMode();
  int pendingSeen = 0, adjustedSeen = 0;
  // Start the pair of stamps at every 100 ns from 30 us before a reload to just after it,
  // so the reload falls before, inside and after each step of the first stamp.
  for (int64_t before = 30000; before >= -2000; before -= 100) {
    int64_t end = Pc().pit->NextPeriodEndNs();
    Pc().clock.AdvanceTo(end - before);
    Stamp a = ReadTickStamp();
    Stamp b = ReadTickStamp();
    EXPECT_LT(b.value - a.value, 100u) << "reload " << before << " ns after the first stamp began";
    pendingSeen += a.pending;
    adjustedSeen += a.adjusted;
    Pc().clock.Advance(kTickPeriodNs / 2);
  }
  EXPECT_GT(pendingSeen, adjustedSeen);  // the tick waited, with the count latched before and after
  EXPECT_GT(adjustedSeen, 0);
}

TEST_F(TimerTest, TicksWaitWhileMaskedOrDisabledAndCountWhenServed) {
  Pc().clock.AdvanceTo(Pc().pit->NextPeriodEndNs() + 5 * kNsPerUs);
  uint32_t t0 = Ticks();
  uint8_t mask = In8(0x21);
  EXPECT_EQ(mask & 1, 0);

  Out8(0x21, mask | 1);
  Pc().clock.Advance(3 * kTickPeriodNs);
  EXPECT_EQ(Ticks(), t0);
  EXPECT_EQ(RequestRegister() & 1, 1);
  Out8(0x21, mask);  // one request waited; the two after it were lost
  EXPECT_EQ(RequestRegister() & 1, 0);
  EXPECT_EQ(Ticks(), t0 + 1);

  DisableInterrupts();
  Pc().clock.Advance(kTickPeriodNs);
  EXPECT_EQ(Ticks(), t0 + 1);
  EXPECT_EQ(RequestRegister() & 1, 1);
  EnableInterrupts();
  EXPECT_EQ(Ticks(), t0 + 2);
  Pc().clock.Advance(kTickPeriodNs);
  EXPECT_EQ(Ticks(), t0 + 3);
}

TEST_F(TimerTest, TickCountStartsFromTheDosTimeAndFollowsIt) {
  // PC start 08:00:00.
  EXPECT_EQ(Ticks(), NsToPitClocks(8 * 3600 * kNsPerSecond) / 65536);
  SetDosNow(FromDateTime(DateTime{2026, 3, 2, 12, 0, 0}));
  EXPECT_EQ(Ticks(), NsToPitClocks(12 * 3600 * kNsPerSecond) / 65536);
}

TEST_F(TimerTest, MidnightRestartsTheCountAndDropsTheStampBy176Ticks) {
  SetRateMode();
  Pc().clock.AdvanceTo(Pc().pit->NextPeriodEndNs() + 5 * kNsPerUs);
  Pc().bios->SetTickCount(kTicksPerDay - 2);
  EXPECT_EQ(MemRead8(kBiosDataSegment, kBiosMidnightOffset), 0);
  Stamp before = ReadTickStamp();
  EXPECT_EQ(before.value >> 16, 174u);  // 1800AEh: low word 00AEh
  Pc().clock.Advance(3 * kTickPeriodNs);
  EXPECT_EQ(Ticks(), 1u);
  EXPECT_EQ(MemRead8(kBiosDataSegment, kBiosMidnightOffset), 1);
  Stamp after = ReadTickStamp();
  EXPECT_EQ(after.value >> 16, 1u);
  // Three ticks later the stamp stands 176 ticks below where it would have been.
  EXPECT_EQ((before.value >> 16) + 3 - (after.value >> 16), 176u);
}

TEST_F(TimerTest, DayBoundaryFromTheStartTime) {
  Restart({{"START", "2026-03-02 23:59:50"}});
  uint32_t t0 = Ticks();
  EXPECT_EQ(t0, NsToPitClocks((86400 - 10) * kNsPerSecond) / 65536);
  Pc().clock.Advance(12 * kNsPerSecond);
  EXPECT_EQ(MemRead8(kBiosDataSegment, kBiosMidnightOffset), 1);
  EXPECT_LT(Ticks(), 60u);
}

}  // namespace
