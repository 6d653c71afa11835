// The interval timer on PC timer channel 0: modes, stamps, elapsed times.
#include "services/interval_timer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/pascal/runtime.h"
#include "tests/support/pc_test.h"

namespace {

using namespace services;
using platform::kNsPerMs;
using platform::kNsPerUs;

class IntervalTimerTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    TimerInit();
  }
  double Elapsed(uint32_t a, uint32_t b) { return ElapsedMs(a, b).ToDouble(); }
};

TEST_F(IntervalTimerTest, InitPutsChannelZeroInRateModeAndExitBack) {
  platform::ExitProc = nullptr;
  Pc().bus.StartTrace();
  TimerInit();
  auto lines = TraceLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3),
            (std::vector<std::string>{"out 0043 34", "out 0040 00", "out 0040 00"}));
  EXPECT_GT(StampCost, 0);
  EXPECT_LT(StampCost, 100);  // a handful of port accesses
  Pc().bus.StartTrace();
  platform::RunExitChain();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"out 0043 36", "out 0040 00", "out 0040 00"}));
}

TEST_F(IntervalTimerTest, AStampLatchesTheCounterAndReadsTheTicksWithTheTimerMasked) {
  Pc().clock.Advance(123 * kNsPerMs);
  uint8_t mask = platform::In8(0x21);
  Pc().bus.StartTrace();
  uint32_t stamp = ReadTickStamp();
  const auto& trace = Pc().bus.Trace();
  std::vector<std::string> lines = TraceLines();
  ASSERT_EQ(lines.size(), 10u);
  char maskText[3];
  std::snprintf(maskText, sizeof maskText, "%02X", mask);
  // The request register is chosen and channel 0 latched before anything is read; the
  // tick count is read with every interrupt masked, and the mask goes back as it was.
  EXPECT_EQ(lines[0], "out 0020 0A");
  EXPECT_EQ(lines[1], "out 0043 00");
  EXPECT_EQ(lines[2].substr(0, 11), "in 0020 -> ");
  EXPECT_EQ(lines[3].substr(0, 11), "in 0040 -> ");
  EXPECT_EQ(lines[4].substr(0, 11), "in 0040 -> ");
  EXPECT_EQ(lines[5], std::string("in 0021 -> ") + maskText);
  EXPECT_EQ(lines[6], "out 0021 FF");
  EXPECT_EQ(lines[7].substr(0, 18), "memr 0040:006C -> ");
  EXPECT_EQ(lines[8].substr(0, 18), "memr 0040:006D -> ");
  EXPECT_EQ(lines[9], std::string("out 0021 ") + maskText);
  // The stamp: the BIOS ticks high, the latched count (low byte first) inverted low.
  uint16_t count = static_cast<uint16_t>(~(trace[3].value | (trace[4].value << 8)));
  uint16_t ticks = static_cast<uint16_t>(trace[7].value | (trace[8].value << 8));
  EXPECT_EQ(stamp & 0xFFFF, count);
  EXPECT_EQ(stamp >> 16, ticks);  // 123 ms after a reload: no tick waits
}

struct IntervalCase {
  const char* name;
  int64_t waitNs;
  double expectedMs;
  double toleranceMs;
};

TEST_F(IntervalTimerTest, ElapsedTimes) {
  const double tick = 65536 / 1193181.667 * 1000;  // 54.925 ms
  const IntervalCase cases[] = {
      {"back to back", 0, 0.0, 0.02},
      {"ten ms", 10 * kNsPerMs, 10.0, 0.02},
      {"one tick", static_cast<int64_t>(tick * kNsPerMs), tick, 0.02},
      {"a second", 1000 * kNsPerMs, 1000.0, 0.02},
      {"forty minutes", 2400LL * 1000 * kNsPerMs, 2400000.0, 0.1},
      // 2^32 timer clocks are 3599.6 s: an hour and a little more wraps to the little more.
      {"past the wrap", 3609LL * 1000 * kNsPerMs, 3609000.0 - 4294967296.0 / 1193181.667 * 1000,
       0.1},
  };
  for (const IntervalCase& c : cases) {
    uint32_t a = ReadTickStamp();
    Pc().clock.Advance(c.waitNs);
    uint32_t b = ReadTickStamp();
    double ms = Elapsed(a, b);
    EXPECT_GE(ms, 0.0) << c.name;
    EXPECT_NEAR(ms, c.expectedMs, c.toleranceMs) << c.name;
  }
}

TEST_F(IntervalTimerTest, StampsNeverGoBackAcrossATick) {
  // Walk through several counter reloads a microsecond at a time, so that some stamps are
  // latched just after a reload while the tick interrupt still waits.
  uint32_t previous = ReadTickStamp();
  for (int i = 0; i < 200000; ++i) {
    Pc().clock.Advance(kNsPerUs / 2);
    uint32_t s = ReadTickStamp();
    ASSERT_GE(static_cast<int32_t>(s - previous), 0) << "step " << i;
    previous = s;
  }
}

class MidnightTimerTest : public IntervalTimerTest {
 protected:
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.settings["START"] = "2026-03-02 23:59:58";
    return o;
  }
};

TEST_F(MidnightTimerTest, IntervalOverMidnightReadsAboutAnHourTooLong) {
  uint32_t a = ReadTickStamp();
  Pc().clock.Advance(4000 * kNsPerMs);
  uint32_t b = ReadTickStamp();
  // The tick count restarts at 0 at midnight: the stamp drops by 176 ticks (9.67 s), which
  // the unsigned difference turns into about 3590 s too much.
  double ms = Elapsed(a, b);
  double expected = 4000.0 - 176 * 65536 / 1193181.667 * 1000 + 4294967296.0 / 1193181.667 * 1000;
  EXPECT_NEAR(ms, expected, 0.1);
}

TEST(UnsignedToRealTest, ReadsTheValueUnsigned) {
  EXPECT_EQ(UnsignedToReal(0).ToDouble(), 0.0);
  EXPECT_EQ(UnsignedToReal(0x7FFFFFFF).ToDouble(), 2147483647.0);
  EXPECT_EQ(UnsignedToReal(0x80000000u).ToDouble(), 2147483648.0);
  EXPECT_EQ(UnsignedToReal(0xFFFFFFFFu).ToDouble(), 4294967295.0);
}

}  // namespace
