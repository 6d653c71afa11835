// The run time's random generator: the seed steps and the numbers drawn from it.
#include <gtest/gtest.h>

#include "platform/pascal/random.h"
#include "platform/pc/calendar.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using RandomTest = testsupport::PcTest;

TEST_F(RandomTest, SequenceFromSeedZero) {
  EXPECT_EQ(RandSeed, 0u);
  // Seeds 1, 134775814 (0808 8406h), ...; Random(100) = high word * 100 >> 16:
  // 0 * 100 >> 16 = 0, 0808h * 100 >> 16 = 3, ...
  const int expected[] = {0, 3, 86, 20, 27};
  for (int e : expected) EXPECT_EQ(Random(100), e);
  EXPECT_EQ(RandSeed, 0x45DE2B0Du);
  RandSeed = 0;
  EXPECT_EQ(Random(0), 0);
  EXPECT_EQ(RandSeed, 1u);  // the seed steps all the same
}

TEST_F(RandomTest, RangeAndRealFraction) {
  RandSeed = 12345;
  for (int i = 0; i < 2000; ++i) {
    int r = Random(9);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 9);
    Real6 x = RandomReal();
    ASSERT_GE(x, Real6(0));
    ASSERT_LT(x, Real6(1));
  }
  // A6B05733h steps to 8000 0000h: one half.
  RandSeed = 0xA6B05733u;
  EXPECT_EQ(RandomReal(), Real6(0.5));
  EXPECT_EQ(RandSeed, 0x80000000u);
  // 4D60AE66h steps to FFFF FFFFh, the top of the range: FFFFh * 65535 >> 16 = 65534.
  RandSeed = 0x4D60AE66u;
  EXPECT_EQ(Random(65535), 65534);
}

TEST_F(RandomTest, RandomizeTakesTheDosClockAndEveryMachineStartsAtZero) {
  // The PC starts at 08:00:00.00; 1.23 s later DOS shows 08:00:01.23.
  Pc().clock.Advance(1230 * kNsPerMs);
  Randomize();
  EXPECT_EQ(RandSeed, 0x01170800u);  // second 1, hundredths 23 / hour 8, minute 0
  Restart();
  EXPECT_EQ(RandSeed, 0u);
}

}  // namespace
