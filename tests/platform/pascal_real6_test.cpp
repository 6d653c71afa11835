// The 6-byte Real: its bytes, its rounding after every operation, its limits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "platform/pascal/real6.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using Bytes6 = std::array<uint8_t, 6>;
using Real6Test = testsupport::PcTest;

Real6 R(Bytes6 b) {
  return Real6::FromBytes(b);
}

TEST(Real6Layout, SixBytesAlignedToOne) {
  static_assert(sizeof(Real6) == 6 && alignof(Real6) == 1);
  static_assert(std::is_trivially_copyable_v<Real6>);
  EXPECT_EQ(Real6().Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Layout, KnownBytePatterns) {
  struct Case {
    double value;
    Bytes6 bytes;
  };
  // 0.2 = 1.6 * 2^-3: exponent 129 - 3 = 7Eh; fraction 0.6 * 2^39 = 329853488332.8, rounded up
  // to 4C CC CC CC CDh. 1e-38 = 1.70141... * 2^-127: exponent 2.
  const Case cases[] = {
      {1.0, {0x81, 0, 0, 0, 0, 0}},
      {0.2, {0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {0.1, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
      {-1.5, {0x81, 0, 0, 0, 0, 0xC0}},
      {0.3, {0x7F, 0x9A, 0x99, 0x99, 0x99, 0x19}},
      {1e-38, {0x02, 0x54, 0xED, 0xDC, 0xC7, 0x59}},
      {1193181.667, {0x95, 0x04, 0x56, 0xED, 0xA6, 0x11}},
      {-2147483648.0, {0xA0, 0, 0, 0, 0, 0x80}},
      {0.0, {0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real6(c.value).Bytes(), c.bytes) << c.value;
    EXPECT_EQ(R(c.bytes), Real6(c.value)) << c.value;
  }
  EXPECT_EQ(Real6(int32_t(-2147483647 - 1)).Bytes(), (Bytes6{0xA0, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(Real6::Max().Bytes(), (Bytes6{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_EQ(Real6::Max().ToDouble(), std::ldexp(double((uint64_t(1) << 40) - 1), 87));
  EXPECT_EQ(Real6::MinNormal().ToDouble(), std::ldexp(1.0, -128));
}

// Constants of the programs' tables are made when compiling.
constexpr Real6 kTimerClock = 1193181.667;
static_assert(kTimerClock.Bytes() == Bytes6{0x95, 0x04, 0x56, 0xED, 0xA6, 0x11});
static_assert(Real6(0.2) == Real6(0.2) && Real6(0.19) < Real6(0.2) && -Real6(1) < Real6(0));
static_assert(Real6(-1.5).Bytes() == Bytes6{0x81, 0, 0, 0, 0, 0xC0});
// 4095 = 1.11111111111b * 2^11: exponent 8Ch, fraction 7FFh << 28 = 7F F0 00 00 00h.
static_assert(Real6(4095).Bytes() == Bytes6{0x8C, 0, 0, 0, 0xF0, 0x7F});

TEST(Real6Layout, ToDoubleIsTheExactValue) {
  // 0.2 holds 0xCCCCCCCCCD * 2^-42, a little above 0.2.
  EXPECT_EQ(Real6(0.2).ToDouble(), std::ldexp(double(0xCCCCCCCCCDull), -42));
  EXPECT_EQ(Real6(123456789).ToDouble(), 123456789.0);
  // Any exponent byte 0 is the value 0, whatever the other bytes hold.
  EXPECT_EQ(R({0, 1, 2, 3, 4, 0x85}), Real6(0));
  EXPECT_EQ(R({0, 1, 2, 3, 4, 0x85}).ToDouble(), 0.0);
}

TEST(Real6Rounding, ConversionsRoundToNearestEven) {
  const double ulp = std::ldexp(1.0, -39);  // one unit of the fraction at 1.0
  // Exactly half a unit above 1: even neighbour 1; above half: up.
  EXPECT_EQ(Real6(1 + ulp / 2).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Real6(1 + ulp / 2 + std::ldexp(1.0, -52)).Bytes(), (Bytes6{0x81, 1, 0, 0, 0, 0}));
  // Half a unit above 1 + 1 unit (odd): up to 1 + 2 units.
  EXPECT_EQ(Real6(1 + ulp + ulp / 2).Bytes(), (Bytes6{0x81, 2, 0, 0, 0, 0}));
  // 2^40 + 1 and 2^40 + 3 need 41 bits: ties, to 2^40 and to 2^40 + 4.
  EXPECT_EQ(Real6((int64_t(1) << 40) + 1).ToDouble(), std::ldexp(1.0, 40));
  EXPECT_EQ(Real6((int64_t(1) << 40) + 3).ToDouble(), std::ldexp(1.0, 40) + 4);
  EXPECT_EQ(Real6(uint64_t(0xFFFFFFFFFFull)).ToDouble(), double(0xFFFFFFFFFFull));  // 40 bits
}

TEST(Real6Rounding, EveryOperationRoundsToSixBytes) {
  // 0.1 + 0.2: aligned to 0.2's exponent 0.1's mantissa is 66 66 66 66 66.8h; the sum
  // 1 33 33 33 33 33.8h has 41 bits, halved 99 99 99 99 99.Ch rounds up to ..9Ah: the bytes of
  // the literal 0.3, so the sum equals 0.3 as on the PC (in double arithmetic it does not).
  EXPECT_EQ(Real6(0.1) + Real6(0.2), Real6(0.3));
  EXPECT_EQ((Real6(0.1) + Real6(0.2)).Bytes(), (Bytes6{0x7F, 0x9A, 0x99, 0x99, 0x99, 0x19}));
  EXPECT_EQ(Real6(0.1) * Real6(2), Real6(0.2));  // the same fraction one exponent up
  EXPECT_EQ(Real6(0.1) * 3, Real6(0.3));
  // 1.1 + 2.2 ends one unit above the literal 3.3 (82 33 .. 53h).
  EXPECT_EQ((Real6(1.1) + Real6(2.2)).Bytes(), (Bytes6{0x82, 0x34, 0x33, 0x33, 0x33, 0x53}));
  EXPECT_NE(Real6(1.1) + Real6(2.2), Real6(3.3));
  EXPECT_GT(Real6(1.1) + Real6(2.2), Real6(3.3));
  // 1/3 = AA AA AA AA AA.AAh -> ..ABh; times 3 = 2^41 + 1 units of 2^-41, rounded to 1.
  EXPECT_EQ((Real6(1) / Real6(3)).Bytes(), (Bytes6{0x7F, 0xAB, 0xAA, 0xAA, 0xAA, 0x2A}));
  EXPECT_EQ(Real6(1) / 3 * 3, Real6(1));
  // Ties in a sum: 1 + half a unit stays 1; (1 + 1 unit) + half a unit goes to 1 + 2 units.
  Real6 halfUnit = Real6(std::ldexp(1.0, -40));
  EXPECT_EQ((Real6(1) + halfUnit).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  EXPECT_EQ((R({0x81, 1, 0, 0, 0, 0}) + halfUnit).Bytes(), (Bytes6{0x81, 2, 0, 0, 0, 0}));
  // 1 - 2^-41 lies half-way between 1 - 2^-40 (odd) and 1 (even) below the binade: 1.
  EXPECT_EQ((Real6(1) - Real6(std::ldexp(1.0, -41))).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  // A term far below half a unit leaves the sum alone.
  EXPECT_EQ(Real6(1e30) + Real6(1e-30), Real6(1e30));
  EXPECT_EQ(Real6(1e-30) - Real6(1e30), Real6(-1e30));
  EXPECT_EQ(Real6(2.5) - Real6(2.5), Real6(0));
  EXPECT_EQ((Real6(2.5) - Real6(2.5)).Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
}

TEST(Real6Rounding, CompoundOperatorsAndSigns) {
  Real6 x = 10;
  x += 2.5;
  x -= Real6(0.5);
  x *= -2;
  x /= 8;
  EXPECT_EQ(x, Real6(-3));
  EXPECT_EQ((-Real6(0)).Bytes(), Real6(0).Bytes());  // no negative zero
  EXPECT_EQ(-Real6(-1.5), Real6(1.5));
  EXPECT_EQ(Abs(Real6(-1.5)), Real6(1.5));
  EXPECT_EQ(Real6(-6) / Real6(-4), Real6(1.5));
  EXPECT_EQ(Real6(-6) * Real6(0), Real6(0));
}

TEST(Real6Compare, OrdersByValue) {
  const Real6 ordered[] = {
      -Real6::Max(), Real6(-2),          Real6(-1),  Real6(-Real6::MinNormal()),
      Real6(0),      Real6::MinNormal(), Real6(0.2), Real6(1),
      Real6::Max()};
  for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
    EXPECT_LT(ordered[i], ordered[i + 1]) << i;
    EXPECT_GT(ordered[i + 1], ordered[i]) << i;
    EXPECT_NE(ordered[i], ordered[i + 1]) << i;
  }
  // Set flows are compared with their literals: exactly 0.2 is not above 0.2.
  Real6 setFlow = Real6(1) / 5;
  EXPECT_EQ(setFlow, Real6(0.2));
  EXPECT_FALSE(setFlow > 0.2);
  EXPECT_TRUE(Real6(0.19) < 0.2);
}

TEST(Real6Functions, TruncRoundIntFrac) {
  struct Case {
    double x;
    int32_t trunc, round;
  };
  const Case cases[] = {{2.7, 2, 3},
                        {-2.7, -2, -3},
                        {2.5, 2, 3},
                        {-2.5, -2, -3},
                        {0.5, 0, 1},
                        {-0.5, 0, -1},
                        {0.49999, 0, 0},
                        {-0.2, 0, 0},
                        {1e9, 1000000000, 1000000000},
                        {2147483647.0, 2147483647, 2147483647},
                        {-2147483648.4, -2147483647 - 1, -2147483647 - 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(Trunc(Real6(c.x)), c.trunc) << c.x;
    EXPECT_EQ(Round(Real6(c.x)), c.round) << c.x;
  }
  EXPECT_EQ(Int(Real6(-2.75)), Real6(-2));
  EXPECT_EQ(Frac(Real6(-2.75)), Real6(-0.75));
  EXPECT_EQ(Frac(Real6(0.2)), Real6(0.2));
  EXPECT_EQ(Int(Real6(0.2)), Real6(0));
  EXPECT_EQ(Sqr(Real6(-1.5)), Real6(2.25));
}

TEST(Real6Functions, SquareRoot) {
  EXPECT_EQ(Sqrt(Real6(4)), Real6(2));
  EXPECT_EQ(Sqrt(Real6(2.25)), Real6(1.5));
  EXPECT_EQ(Sqrt(Real6(0)), Real6(0));
  // sqrt(2) * 2^39 = B504F333F9.DE...h rounds up to ..FAh.
  EXPECT_EQ(Sqrt(Real6(2)).Bytes(), (Bytes6{0x81, 0xFA, 0x33, 0xF3, 0x04, 0x35}));
  EXPECT_EQ(Sqrt(Real6(1e-30)), Real6(1e-15));
}

TEST(Real6Functions, TinyResultsBecomeZero) {
  EXPECT_EQ(Real6::MinNormal() / 2, Real6(0));
  EXPECT_EQ((Real6::MinNormal() * Real6(0.5)).Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Real6(1e-39), Real6(0));
  EXPECT_EQ(Real6(1e-20) * Real6(1e-20), Real6(0));
  EXPECT_EQ(Real6(3e-39), Real6::MinNormal() * Real6(3e-39 / std::ldexp(1.0, -128)));
}

TEST(Real6Functions, IntegersKeepTheirTypeAndTranscendentals) {
  static_assert(std::is_same_v<decltype(Abs(-3)), int>);
  EXPECT_EQ(Abs(-3), 3);
  EXPECT_EQ(Sqr(int32_t(-300)), 90000);
  EXPECT_EQ(Abs(-2.5), Real6(2.5));  // a literal with a point is a Real
  EXPECT_EQ(Ln(Real6(1)), Real6(0));
  EXPECT_EQ(Exp(Real6(0)), Real6(1));
  EXPECT_EQ(Exp(Real6(1)).Bytes(), (Bytes6{0x82, 0xA3, 0x58, 0x54, 0xF8, 0x2D}));
  EXPECT_EQ(Ln(Real6(10)).Bytes(), (Bytes6{0x82, 0xAB, 0xDD, 0x8D, 0x5D, 0x13}));
  // Ln(10) held in 40 bits gives back 10 plus one unit.
  EXPECT_EQ(Exp(Ln(Real6(10))).Bytes(), (Bytes6{0x84, 0x01, 0, 0, 0, 0x20}));
  EXPECT_EQ(Exp(Real6(-200)), Real6(0));
  EXPECT_EQ(Pi().Bytes(), (Bytes6{0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}));
  EXPECT_EQ(::testing::PrintToString(Real6(0.2)), "0.2 [7E CD CC CC CC 4C]");
}

TEST_F(Real6Test, OverflowAndBadArgumentsEndTheProgram) {
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6::Max() * 2); }), kFloatingPointOverflowError);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6::Max() + Real6::Max()); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)Real6(1e39); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(1e20) * Real6(1e20)); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(1) / Real6(0)); }), kDivisionByZeroError);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(0) / Real6(0)); }), 200);
  EXPECT_EQ(RunUntilHalt([] { (void)Trunc(Real6(2147483648.0)); }), kInvalidFloatingPointError);
  EXPECT_EQ(RunUntilHalt([] { (void)Round(Real6(2147483647.5)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Trunc(Real6(-2147483649.0)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Sqrt(Real6(-1)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Ln(Real6(0)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Exp(Real6(89)); }), 205);
  // Just below half a unit above the largest value still rounds to it.
  EXPECT_EQ(Real6(Real6::Max().ToDouble() + std::ldexp(1.0, 86) - std::ldexp(1.0, 75)),
            Real6::Max());
}

}  // namespace
