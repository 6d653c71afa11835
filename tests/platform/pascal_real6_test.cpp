// The 6-byte Real: its bytes, its rounding after every operation, its limits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pascal/real6.h"
#include "platform/pascal/runtime.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using Bytes6 = std::array<uint8_t, 6>;
using Real6Test = testsupport::PcTest;

// Takes the six bytes as they stand, without rounding or checking, so a test can also build
// patterns such as exponent byte 0 with nonzero fraction bytes.
Real6 R(Bytes6 b) {
  return Real6::FromBytes(b);
}

// One-byte alignment lets a Real sit at any offset of a packed record without padding, and trivial
// copying lets such a record be moved as raw bytes. Default construction must give the value 0,
// not leftover memory.
TEST(Real6Layout, SixBytesAlignedToOne) {
  static_assert(sizeof(Real6) == 6 && alignof(Real6) == 1);
  static_assert(std::is_trivially_copyable_v<Real6>);
  EXPECT_EQ(Real6().Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
}

// Byte 0 is the exponent, 81h for values from 1 up to 2. Bytes 1 to 5 hold 39 fraction bits, low
// byte first, and the top bit of byte 5 is the sign. Each row is checked in both directions,
// number to bytes and bytes to number.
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
  // The magnitude 2^31 does not fit an int32_t, so the conversion cannot simply negate the
  // argument. 2^31 gives exponent 129 + 31 = A0h, an empty fraction and the sign bit.
  EXPECT_EQ(Real6(int32_t(-2147483647 - 1)).Bytes(), (Bytes6{0xA0, 0, 0, 0, 0, 0x80}));
  EXPECT_EQ(Real6::Max().Bytes(), (Bytes6{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  // All 40 mantissa bits are set, and exponent byte 255 scales them by 255 - 168 = 87 binary
  // places. Below, exponent byte 1 with an empty fraction is 2^39 * 2^(1 - 168) = 2^-128.
  EXPECT_EQ(Real6::Max().ToDouble(), std::ldexp(double((uint64_t(1) << 40) - 1), 87));
  EXPECT_EQ(Real6::MinNormal().ToDouble(), std::ldexp(1.0, -128));
}

// Constants of the programs' tables are made when compiling.
constexpr Real6 kTimerClock = 1193181.667;
// As a static_assert this compiles only while conversion, Bytes and comparison remain usable in
// constant expressions. A call to a run-time-only function on these paths would break the build
// here.
static_assert(kTimerClock.Bytes() == Bytes6{0x95, 0x04, 0x56, 0xED, 0xA6, 0x11});
static_assert(Real6(0.2) == Real6(0.2) && Real6(0.19) < Real6(0.2) && -Real6(1) < Real6(0));
static_assert(Real6(-1.5).Bytes() == Bytes6{0x81, 0, 0, 0, 0, 0xC0});
// 4095 = 1.11111111111b * 2^11: exponent 8Ch, fraction 7FFh << 28 = 7F F0 00 00 00h.
static_assert(Real6(4095).Bytes() == Bytes6{0x8C, 0, 0, 0, 0xF0, 0x7F});

TEST(Real6Layout, ToDoubleIsTheExactValue) {
  // 0.2 holds 0xCCCCCCCCCD * 2^-42, a little above 0.2.
  EXPECT_EQ(Real6(0.2).ToDouble(), std::ldexp(double(0xCCCCCCCCCDull), -42));
  // 123456789 needs 27 bits, well within the 40 of the mantissa, so nothing is rounded.
  EXPECT_EQ(Real6(123456789).ToDouble(), 123456789.0);
  // Any exponent byte 0 is the value 0, whatever the other bytes hold.
  EXPECT_EQ(R({0, 1, 2, 3, 4, 0x85}), Real6(0));
  EXPECT_EQ(R({0, 1, 2, 3, 4, 0x85}).ToDouble(), 0.0);
}

TEST(Real6Rounding, ConversionsRoundToNearestEven) {
  const double ulp = std::ldexp(1.0, -39);  // one unit of the fraction at 1.0
  // Exactly half a unit above 1: even neighbour 1; above half: up.
  EXPECT_EQ(Real6(1 + ulp / 2).Bytes(), (Bytes6{0x81, 0, 0, 0, 0, 0}));
  // 2^-52 is the last bit of a double at 1.0, the smallest possible step above the tie. Rounding
  // must therefore look at every bit that is cut off, not just the first one.
  EXPECT_EQ(Real6(1 + ulp / 2 + std::ldexp(1.0, -52)).Bytes(), (Bytes6{0x81, 1, 0, 0, 0, 0}));
  // Half a unit above 1 + 1 unit (odd): up to 1 + 2 units.
  EXPECT_EQ(Real6(1 + ulp + ulp / 2).Bytes(), (Bytes6{0x81, 2, 0, 0, 0, 0}));
  // 2^40 + 1 and 2^40 + 3 need 41 bits: ties, to 2^40 and to 2^40 + 4.
  EXPECT_EQ(Real6((int64_t(1) << 40) + 1).ToDouble(), std::ldexp(1.0, 40));
  EXPECT_EQ(Real6((int64_t(1) << 40) + 3).ToDouble(), std::ldexp(1.0, 40) + 4);
  // The widest integer that still fits without rounding; the ties above need one bit more.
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
  // The larger magnitude is the second operand here, so the result has to take the negated sign of
  // that one.
  EXPECT_EQ(Real6(1e-30) - Real6(1e30), Real6(-1e30));
  EXPECT_EQ(Real6(2.5) - Real6(2.5), Real6(0));
  // Comparing bytes is stricter than comparing values: equal operands must leave six zero bytes,
  // with no sign bit or remains of a fraction behind a zero exponent.
  EXPECT_EQ((Real6(2.5) - Real6(2.5)).Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
}

// The chain runs 10, 12.5, 12, -24, -3. Each of these fits in 40 bits, so only the operators and
// signs are at stake, not rounding.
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

// The values rise strictly, so each neighbouring pair has one right answer. Comparing exponents
// alone would fail among negatives: -2 has the larger exponent byte but is less than -1.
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
  // The literal must become a Real before the comparison. The Real nearest 0.2 lies about 4.5e-14
  // above it, so comparing its exact value with the double 0.2 would answer true.
  EXPECT_FALSE(setFlow > 0.2);
  EXPECT_TRUE(Real6(0.19) < 0.2);
}

// Trunc cuts toward zero and Round takes halves away from zero, in contrast to the round-to-even
// of the arithmetic. The last row, -2147483648.4, lies below the smallest int32_t, yet both
// functions bring it back to that limit, so the range check belongs after the fraction is dropped.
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
  // The fraction keeps the sign of its argument, so Int and Frac add up to the value again: -2 +
  // -0.75 = -2.75.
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

// The root rounded to the Real's 40 bits from the 64 of a long double (a 64-bit root that
// lies on a half of the Real's last bit cannot be told apart: such values are left out),
// over the whole range, odd and even exponents, and the largest and smallest Reals.
TEST(Real6Functions, SquareRootIsRoundedToNearest) {
  // The fixed seed gives the same values on every run, so a mismatch can be reproduced.
  std::mt19937_64 random(40);
  std::vector<Real6> values = {Real6::Max(), Real6::MinNormal(), Real6(3), Real6(0.5)};
  for (int i = 0; i < 50000; ++i) {
    const double mantissa = 1 + double(random() >> 11) / double(uint64_t{1} << 53);
    // The binary exponents run from -127 to 126, the latter being the binade of the largest Real.
    // The smallest binade, at -128, is represented by MinNormal in the starting list.
    values.push_back(Real6(std::ldexp(mantissa, int(random() % 254) - 127)));
  }
  int compared = 0;
  for (const Real6& x : values) {
    const long double root = std::sqrt(static_cast<long double>(x.ToDouble()));
    int e = 0;
    // frexp gives a fraction from 0.5 up to 1, so scaling by 2^40 leaves exactly 40 bits before
    // the point, and the remainder decides the rounding. For x = 4 the root 2 is 0.5 * 2^2: scaled
    // is 2^39, e is 2, and 2^39 * 2^(2 - 40) gives 2 again.
    const long double scaled = std::ldexp(std::frexp(root, &e), 40);
    const auto below = static_cast<uint64_t>(scaled);
    const long double rest = scaled - static_cast<long double>(below);
    if (rest == 0.5L) continue;
    const double expected = std::ldexp(double(rest > 0.5L ? below + 1 : below), e - 40);
    EXPECT_EQ(Sqrt(x).ToDouble(), expected) << x.ToDouble();
    ++compared;
  }
  // 50004 values go in. This bound makes the test fail if the skipping of halves ever leaves out a
  // large share of them, which would otherwise pass unnoticed.
  EXPECT_GT(compared, 49000);
}

// There are no gradually shrinking values under 2^-128 (about 2.94e-39): a smaller result becomes
// 0 without an error. 3e-39 is still above that limit and keeps its full fraction.
TEST(Real6Functions, TinyResultsBecomeZero) {
  EXPECT_EQ(Real6::MinNormal() / 2, Real6(0));
  EXPECT_EQ((Real6::MinNormal() * Real6(0.5)).Bytes(), (Bytes6{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Real6(1e-39), Real6(0));
  EXPECT_EQ(Real6(1e-20) * Real6(1e-20), Real6(0));
  // Multiplying by a power of two only moves the exponent, so scaling 3e-39 up to about 1.02 as a
  // double and back down as a Real must reproduce the directly converted bytes.
  EXPECT_EQ(Real6(3e-39), Real6::MinNormal() * Real6(3e-39 / std::ldexp(1.0, -128)));
}

TEST(Real6Functions, IntegersKeepTheirTypeAndTranscendentals) {
  // Fails to compile if an int argument is ever drawn into the Real version, which would change
  // the type of the expressions using it.
  static_assert(std::is_same_v<decltype(Abs(-3)), int>);
  EXPECT_EQ(Abs(-3), 3);
  // 90000 exceeds 16 bits, so the square has to be computed in the full width of the argument's
  // type.
  EXPECT_EQ(Sqr(int32_t(-300)), 90000);
  EXPECT_EQ(Abs(-2.5), Real6(2.5));  // a literal with a point is a Real
  EXPECT_EQ(Ln(Real6(1)), Real6(0));
  EXPECT_EQ(Exp(Real6(0)), Real6(1));
  EXPECT_EQ(Exp(Real6(1)).Bytes(), (Bytes6{0x82, 0xA3, 0x58, 0x54, 0xF8, 0x2D}));
  EXPECT_EQ(Ln(Real6(10)).Bytes(), (Bytes6{0x82, 0xAB, 0xDD, 0x8D, 0x5D, 0x13}));
  // Ln(10) held in 40 bits gives back 10 plus one unit.
  EXPECT_EQ(Exp(Ln(Real6(10))).Bytes(), (Bytes6{0x84, 0x01, 0, 0, 0, 0x20}));
  // e^-200 is about 1.4e-87, far under the smallest Real, and ends as 0; only results that are too
  // large are errors.
  EXPECT_EQ(Exp(Real6(-200)), Real6(0));
  EXPECT_EQ(Pi().Bytes(), (Bytes6{0x82, 0x21, 0xA2, 0xDA, 0x0F, 0x49}));
  // Failure messages show the bytes in memory order next to the decimal value, so two Reals that
  // differ by one unit can be told apart.
  EXPECT_EQ(::testing::PrintToString(Real6(0.2)), "0.2 [7E CD CC CC CC 4C]");
}

// The named constants and the bare numbers mean the same codes: 205 for overflow, 200 for division
// by zero and 207 for an invalid argument or a whole number out of range.
TEST_F(Real6Test, OverflowAndBadArgumentsEndTheProgram) {
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6::Max() * 2); }), kFloatingPointOverflowError);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6::Max() + Real6::Max()); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)Real6(1e39); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(1e20) * Real6(1e20)); }), 205);
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(1) / Real6(0)); }), kDivisionByZeroError);
  // A zero divisor takes precedence over a zero dividend, so 0/0 ends with the division error
  // rather than with 0 or 207.
  EXPECT_EQ(RunUntilHalt([] { (void)(Real6(0) / Real6(0)); }), 200);
  EXPECT_EQ(RunUntilHalt([] { (void)Trunc(Real6(2147483648.0)); }), kInvalidFloatingPointError);
  // The argument is itself below 2^31, but rounding its half away from zero gives 2147483648, one
  // past the largest int32_t.
  EXPECT_EQ(RunUntilHalt([] { (void)Round(Real6(2147483647.5)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Trunc(Real6(-2147483649.0)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Sqrt(Real6(-1)); }), 207);
  EXPECT_EQ(RunUntilHalt([] { (void)Ln(Real6(0)); }), 207);
  // e^89 is about 4.5e38, beyond the largest Real of about 1.7e38.
  EXPECT_EQ(RunUntilHalt([] { (void)Exp(Real6(89)); }), 205);
  // Just below half a unit above the largest value still rounds to it.
  EXPECT_EQ(Real6(Real6::Max().ToDouble() + std::ldexp(1.0, 86) - std::ldexp(1.0, 75)),
            Real6::Max());
}

// --- Ties and extremes, and the arithmetic against the first, slower implementation ------
//
// The tables hold what the first implementation (wide integers for every operation, the
// conversions through ldexp and the double's rounding) gave; the kept copy of it below
// checks many more operands drawn at random. Bytes are written as 12 hex digits in memory
// order ("810000000000" is 1.0); "#205" is the run-time error the operation ends with.

struct Outcome {
  // Holds either the bytes of a result or, when error is nonzero, the code the operation ended
  // with. The bytes stay zero on an error, so the memberwise comparison below never depends on a
  // half-made result.
  Bytes6 bytes{};
  int error = 0;
  bool operator==(const Outcome&) const = default;
};

// googletest finds this overload through the argument's type and uses it for failed comparisons
// instead of dumping the raw bytes of the struct.
void PrintTo(const Outcome& o, std::ostream* os) {
  if (o.error) {
    *os << "error " << o.error;
  } else {
    *os << ::testing::PrintToString(Real6::FromBytes(o.bytes));
  }
}

// Expects 12 hex digits, two per byte in memory order: "810000000040" becomes 81h, four zero bytes
// and 40h, which is 1.5.
Bytes6 Hex(std::string_view h) {
  Bytes6 b{};
  for (std::size_t i = 0; i < 6; ++i)
    b[i] = static_cast<uint8_t>(std::stoul(std::string(h.substr(2 * i, 2)), nullptr, 16));
  return b;
}

Outcome Expected(std::string_view token) {
  if (token[0] == '#') return {{}, std::stoi(std::string(token.substr(1)))};
  return {Hex(token), 0};
}

// Runs the operation and turns a run-time error, which arrives as a ProgramHalt exception, into an
// Outcome. Results and errors can then be compared with one EXPECT_EQ; other exceptions pass
// through.
template <class F>
Outcome Of(F f) {
  try {
    return {f().Bytes(), 0};
  } catch (const ProgramHalt& h) {
    return {{}, h.code};
  }
}

// An operation on the values of two Reals held as doubles, its result made a Real again;
// error -1 when the result is not the value of a Real.
Outcome OfValues(double (*operation)(double, double), const Real6& a, const Real6& b) {
  return Of([&] {
    const double value = operation(a.ToDouble(), b.ToDouble());
    // The double must already be rounded to a Real's 40 bits; a result that is only close would
    // change in the conversion and is reported as -1, a code no table row expects. A negative zero
    // passes, since -0.0 equals 0.0.
    if (Real6(value).ToDouble() != value) throw ProgramHalt{-1};
    return Real6(value);
  });
}

template <class F>
int32_t IntOf(F f, int& error) {
  // Callers reuse one variable for several calls, so an earlier code has to be cleared. A returned
  // 0 is ambiguous by itself; error tells the value 0 from a halt.
  error = 0;
  try {
    return f();
  } catch (const ProgramHalt& h) {
    error = h.code;
    return 0;
  }
}

std::string Show(const Bytes6& a, const char* op, const Bytes6& b) {
  return ::testing::PrintToString(R(a)) + " " + op + " " + ::testing::PrintToString(R(b));
}

// The returned views point into the caller's text, which must outlive them; the tables are string
// literals, so that holds.
std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> w;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find(' ', i);
    if (j == std::string_view::npos) j = s.size();
    // Two spaces in a row make an empty stretch, which is skipped: "a  b" gives two words, not
    // three.
    if (j > i) w.push_back(s.substr(i, j - i));
    i = j + 1;
  }
  return w;
}

// a b a+b a-b a*b a/b and how a compares with b.
const char* const kOperationTable[] = {
    "810000000000 590000000000 810000000000 80FFFFFFFF7F 590000000000 A90000000000 >",
    "810100000000 590000000000 810200000000 810000000000 590100000000 A90100000000 >",
    "810000000000 580000000000 810000000000 810000000000 580000000000 AA0000000000 >",
    "810000000000 590100000000 810100000000 80FFFFFFFF7F 590100000000 A8FEFFFFFF7F >",
    "810000000000 580000000080 810000000000 810000000000 580000000080 AA0000000080 >",
    "810000000000 580100000080 80FFFFFFFF7F 810000000000 580100000080 A9FEFFFFFFFF >",
    "810000000000 310000000000 810000000000 810000000000 310000000000 D10000000000 >",
    "810000000000 310000000080 810000000000 810000000000 310000000080 D10000000080 >",
    "810000000000 300000000000 810000000000 810000000000 300000000000 D20000000000 >",
    "810000000000 300000000080 810000000000 810000000000 300000000080 D20000000080 >",
    "810000000000 450000000080 810000000000 810000000000 450000000080 BD0000000080 >",
    "810000000000 80FFFFFFFF7F 820000000000 590000000000 80FFFFFFFF7F 810100000000 >",
    "810100000000 810000000000 820000000000 5A0000000000 810100000000 810100000000 >",
    "810000000000 810300000000 820200000000 5B00000000C0 810300000000 80FAFFFFFF7F <",
    "FFFFFFFFFF7F 810000000000 FFFFFFFFFF7F FFFFFFFFFF7F FFFFFFFFFF7F FFFFFFFFFF7F >",
    "FFFFFFFFFF7F D70000000000 #205 FFFEFFFFFF7F #205 A9FFFFFFFF7F >",
    "FFFFFFFFFF7F D60000000000 FFFFFFFFFF7F FFFFFFFFFF7F #205 AAFFFFFFFF7F >",
    "FFFFFFFFFF7F FFFFFFFFFF7F #205 000000000000 #205 810000000000 =",
    "FFFFFFFFFFFF FFFFFFFFFF7F 000000000000 #205 #205 810000000080 <",
    "FFFFFFFFFF7F 800000000000 FFFFFFFFFF7F FFFFFFFFFF7F FEFFFFFFFF7F #205 >",
    "FFFFFFFFFF7F 80FFFFFFFF7F FFFFFFFFFF7F FFFFFFFFFF7F FFFEFFFFFF7F #205 >",
    "FFFFFFFFFF7F 81FFFFFFFF7F FFFFFFFFFF7F FFFFFFFFFF7F #205 FF0000000000 >",
    "010000000000 010000000000 020000000000 000000000000 000000000000 810000000000 =",
    "010000000000 010100000000 020000000000 000000000000 000000000000 80FEFFFFFF7F <",
    "010000000000 820000000000 820000000000 820000000080 020000000000 000000000000 <",
    "010000000000 800000000000 800000000000 800000000080 000000000000 020000000000 <",
    "01FFFFFFFF7F 800000000000 800000000000 800000000080 000000000000 02FFFFFFFF7F <",
    "01FFFFFFFF7F 800100000000 800100000000 800100000080 010000000000 02FDFFFFFF7F <",
    "010000000000 810100000000 810100000000 810100000080 010100000000 000000000000 <",
    "010000000000 FFFFFFFFFF7F FFFFFFFFFF7F FFFFFFFFFFFF 7FFFFFFFFF7F 000000000000 <",
    "FFFFFFFFFF7F 010000000000 FFFFFFFFFF7F FFFFFFFFFF7F 7FFFFFFFFF7F #205 >",
    "810100000000 810000000040 820000000020 7FFCFFFFFFFF 810200000040 80ACAAAAAA2A <",
    "810300000000 810000000040 820200000020 7FF4FFFFFFFF 810400000040 80AFAAAAAA2A <",
    "810100000000 810100000000 820100000000 000000000000 810200000000 810000000000 =",
    "81FFFFFFFF7F 81FFFFFFFF7F 82FFFFFFFF7F 000000000000 82FEFFFFFF7F 810000000000 =",
    "810000000000 820000000040 830000000000 820000000080 820000000040 7FABAAAAAA2A <",
    "820000000000 820000000040 830000000020 810000000080 830000000040 80ABAAAAAA2A <",
    "810000000080 820000000040 820000000000 830000000080 8200000000C0 7FABAAAAAAAA <",
    "7DCDCCCCCC4C 7ECDCCCCCC4C 7F9A99999919 7DCDCCCCCCCC 7B713D0AD723 800000000000 <",
    "81CDCCCCCC0C 82CDCCCCCC8C 81CDCCCCCC8C 823433333353 8215AE47E19A 800000000080 >",
    "820000000020 820000000020 830000000020 000000000000 830000000048 810000000000 =",
    "000000000080 810000000000 810000000000 810000000080 000000000000 000000000000 <",
    "810000000000 000000000080 810000000000 810000000000 000000000000 #200 >",
    "000000000080 000000000080 000000000000 000000000000 000000000000 #200 =",
    "000102030485 8200000000C0 8200000000C0 820000000040 000000000000 000000000000 >",
    "8200000000C0 000102030485 8200000000C0 8200000000C0 000000000000 #200 <",
    "000000000000 830000000060 830000000060 8300000000E0 000000000000 000000000000 <",
    "830000000060 000000000000 830000000060 830000000060 000000000000 #200 >",
    "E404CDC9F249 1D5EF75F4222 E404CDC9F249 E404CDC9F249 80FFFFFFFF7F #205 >",
    "1D5EF75F42A2 E404CDC9F249 E404CDC9F249 E404CDC9F2C9 80FFFFFFFFFF 000000000000 <",
    "91F4FD642071 7477A38FF980 91ECF9642071 91FC01652071 848A9884F6F2 9ED40ED34DEF >",
    "810000000040 8100000000C0 000000000000 820000000040 820000000090 810000000080 >",
    "810000000000 5A0000000000 810100000000 80FEFFFFFF7F 5A0000000000 A80000000000 >",
    "810000000000 5A0000000040 810200000000 80FDFFFFFF7F 5A0000000040 A7ABAAAAAA2A >",
    "810000000000 5A0100000000 810100000000 80FEFFFFFF7F 5A0100000000 A7FEFFFFFF7F >",
    "810000000000 5AFFFFFFFF7F 810200000000 80FCFFFFFF7F 5AFFFFFFFF7F A70100000000 >",
    "810000000000 590000000040 810100000000 80FEFFFFFF7F 590000000040 A8ABAAAAAA2A >",
    "810000000000 59FFFFFFFF7F 810100000000 80FEFFFFFF7F 59FFFFFFFF7F A80100000000 >",
    "810000000000 580000000040 810000000000 80FFFFFFFF7F 580000000040 A9ABAAAAAA2A >",
    "810000000000 580100000000 810000000000 80FFFFFFFF7F 580100000000 A9FEFFFFFF7F >",
    "810000000000 58FFFFFFFF7F 810000000000 80FFFFFFFF7F 58FFFFFFFF7F A90100000000 >",
    "810000000000 570000000000 810000000000 810000000000 570000000000 AB0000000000 >",
    "810000000000 570000000040 810000000000 810000000000 570000000040 AAABAAAAAA2A >",
    "810000000000 570100000000 810000000000 810000000000 570100000000 AAFEFFFFFF7F >",
    "810000000000 57FFFFFFFF7F 810000000000 810000000000 57FFFFFFFF7F AA0100000000 >",
};

// In the first row, 1 and 2^-40 (exponent 59h = 89, 89 - 129 = -40), the sum is a tie that stays
// 1. The difference 1 - 2^-40 is exact one binade lower, and the quotient 2^40 has exponent A9h.
TEST_F(Real6Test, OperationsOnTiesAndExtremes) {
  for (std::string_view row : kOperationTable) {
    auto w = Words(row);
    ASSERT_EQ(w.size(), 7u) << row;
    Real6 a = R(Hex(w[0])), b = R(Hex(w[1]));
    EXPECT_EQ(Of([&] { return a + b; }), Expected(w[2])) << row;
    EXPECT_EQ(Of([&] { return a - b; }), Expected(w[3])) << row;
    EXPECT_EQ(Of([&] { return a * b; }), Expected(w[4])) << row;
    EXPECT_EQ(Of([&] { return a / b; }), Expected(w[5])) << row;
    // The functions that take and return doubles have to meet the same columns as the operators,
    // errors included.
    EXPECT_EQ(OfValues(RealSum, a, b), Expected(w[2])) << row;
    EXPECT_EQ(OfValues(RealDifference, a, b), Expected(w[3])) << row;
    EXPECT_EQ(OfValues(RealProduct, a, b), Expected(w[4])) << row;
    EXPECT_EQ(OfValues(RealQuotient, a, b), Expected(w[5])) << row;
    const char* order = a < b ? "<" : a == b ? "=" : ">";
    // The left side is a char pointer and the right a string_view, so the text is compared, not
    // the address.
    EXPECT_EQ(order, w[6]) << row;
  }
}

TEST_F(Real6Test, ConversionsOnTiesAndExtremes) {
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  constexpr double kInf = std::numeric_limits<double>::infinity();
  // The tenth hex digit after the point ends at 2^-40, half a unit of the Real's fraction at 1.0.
  // So 0x1.0000000001p+0 is a tie that goes down to 1, and 0x1.0000000003p+0, one and a half units
  // up, goes to the even 2 units.
  const struct {
    double x;
    const char* real;
  } doubles[] = {
      {0x1.0000000001p+0, "810000000000"},
      {0x1.0000000003p+0, "810200000000"},
      {0x1.0000000001001p+0, "810100000000"},
      {0x1.0000000000fffp+0, "810000000000"},
      {-0x1.0000000003p+0, "810200000080"},
      {0x1.fffffffffep+126, "FFFFFFFFFF7F"},
      {0x1.ffffffffffp+126, "#205"},
      {0x1.fffffffffefffp+126, "FFFFFFFFFF7F"},
      {-0x1.ffffffffffp+126, "#205"},
      {0x1p+127, "#205"},
      {0x1p-128, "010000000000"},
      {0x1.ffffffffffp-129, "010000000000"},
      {0x1.fffffffffep-129, "000000000000"},
      {0x1.ffffffffff8p-129, "010000000000"},
      {0x1p-129, "000000000000"},
      {-0x1p-128, "010000000080"},
      {0x1p-1022, "000000000000"},
      {0x0.0000000000001p-1022, "000000000000"},
      {-0x0p+0, "000000000000"},
      {0x0p+0, "000000000000"},
      {kNaN, "#207"},
      {kInf, "#205"},
      {-kInf, "#205"},
      {0x1.fffffffffffffp+1023, "#205"},
      {-0x1.8p+0, "8100000000C0"},
      {0x1.2ced32a16a1b1p+126, "FFB550997616"},
      {-0x1.b38fb9daa78e4p-127, "0254EDDCC7D9"},
      {0x1.999999999999ap-4, "7DCDCCCCCC4C"},
      {0x1.921fb54442d18p+1, "8221A2DA0F49"},
      {0x1.fffffffep+30, "9F00FFFFFF7F"},
  };
  // Rounding comes before the range check. 0x1.ffffffffffp-129 rounds up to 2^-128 and survives,
  // while 0x1.fffffffffep-129 fits in 40 bits, stays below the limit and becomes 0. At the top,
  // the same rounding pushes 0x1.ffffffffffp+126 into overflow.
  for (const auto& c : doubles)
    EXPECT_EQ(Of([&] { return Real6(c.x); }), Expected(c.real)) << std::hexfloat << c.x;

  // At 2^41 one unit of the mantissa is 4. 2^41 + 2 is therefore a tie that falls back to 2^41,
  // and 2^41 + 6, one and a half units up, goes to the even 2 units.
  const struct {
    int64_t n;
    const char* real;
  } integers[] = {
      {0LL, "000000000000"},
      {1LL, "810000000000"},
      {-1LL, "810000000080"},
      {-2147483648LL, "A00000000080"},
      {2147483647LL, "9F00FEFFFF7F"},
      {1099511627775LL, "A8FFFFFFFF7F"},
      {1099511627776LL, "A90000000000"},
      {1099511627777LL, "A90000000000"},
      {1099511627779LL, "A90200000000"},
      {2199023255553LL, "AA0000000000"},
      {2199023255554LL, "AA0000000000"},
      {2199023255558LL, "AA0200000000"},
      {-2199023255558LL, "AA0200000080"},
      {9223372036854775807LL, "C00000000000"},
      {INT64_MIN, "C00000000080"},
  };
  for (const auto& c : integers) EXPECT_EQ(Real6(c.n).Bytes(), Hex(c.real)) << c.n;
  // 64 set bits round up and carry into a new binade: the exponent is 129 + 64 = C1h. Every 64-bit
  // integer lies far inside the Real range, so these conversions have no error case.
  EXPECT_EQ(Real6(UINT64_MAX).Bytes(), Hex("C10000000000"));  // 2^64

  const struct {
    const char* real;
    double value;
  } values[] = {
      {"FFFFFFFFFF7F", 0x1.fffffffffep+126},
      {"FFFFFFFFFFFF", -0x1.fffffffffep+126},
      {"010000000000", 0x1p-128},
      {"010000000080", -0x1p-128},
      {"000000000080", 0x0p+0},
      {"000102030485", 0x0p+0},
      {"7ECDCCCCCC4C", 0x1.999999999ap-3},
      {"810100000000", 0x1.0000000002p+0},
      {"81FFFFFFFF7F", 0x1.fffffffffep+0},
  };
  // A double has 53 mantissa bits for the Real's 40, so equality can be demanded here without a
  // tolerance.
  for (const auto& c : values) EXPECT_EQ(R(Hex(c.real)).ToDouble(), c.value) << c.real;
}

// x, Trunc(x), Round(x), Int(x), Frac(x).
const char* const kWholePartTable[] = {
    "800000000000 0 1 000000000000 800000000000",
    "800000000080 0 -1 000000000000 800000000080",
    "810000000040 1 2 810000000000 800000000000",
    "8100000000C0 -1 -2 810000000080 800000000080",
    "820000000020 2 3 820000000000 800000000000",
    "8200000000A0 -2 -3 820000000080 800000000080",
    "7FEAFFFFFF7F 0 0 000000000000 7FEAFFFFFF7F",
    "7FFFFFFFFF7F 0 0 000000000000 7FFFFFFFFF7F",
    "1D5EF75F4222 0 0 000000000000 1D5EF75F4222",
    "010000000000 0 0 000000000000 010000000000",
    "010000000080 0 0 000000000000 010000000080",
    "9F00FEFFFF7F 2147483647 2147483647 9F00FEFFFF7F 000000000000",
    "9FFBFEFFFF7F 2147483647 2147483647 9F00FEFFFF7F 7F000000007B",
    "9F00FFFFFF7F 2147483647 #207 9F00FEFFFF7F 800000000000",
    "A00000000000 #207 #207 A00000000000 000000000000",
    "A00000000080 -2147483648 -2147483648 A00000000080 000000000000",
    "A07D00000080 -2147483648 -2147483648 A00000000080 7F00000000FA",
    "A08000000080 -2147483648 #207 A00000000080 800000000080",
    "A00001000080 #207 #207 A00001000080 000000000000",
    "FFFFFFFFFF7F #207 #207 FFFFFFFFFF7F 000000000000",
    "FFFFFFFFFFFF #207 #207 FFFFFFFFFFFF 000000000000",
    "000000000080 0 0 000000000000 000000000000",
    "000102030485 0 0 000000000000 000000000000",
    "A0FFFFFFFF7F #207 #207 A000FFFFFF7F 80000000007F",
    "A0FFFFFFFFFF #207 #207 A000FFFFFFFF 8000000000FF",
    "A07FFFFFFF7F #207 #207 A000FFFFFF7F 7F000000007E",
    "8200000000B0 -2 -3 820000000080 8000000000C0",
    "820000000030 2 3 820000000000 800000000040",
    "7ECDCCCCCC4C 0 0 000000000000 7ECDCCCCCC4C",
    "7ECDCCCCCCCC 0 0 000000000000 7ECDCCCCCCCC",
    "A90100000000 #207 #207 A90100000000 000000000000",
    "E404CDC9F249 #207 #207 E404CDC9F249 000000000000",
    "1D5EF75F42A2 0 0 000000000000 1D5EF75F42A2",
    "A90000000000 #207 #207 A90000000000 000000000000",
    "A7FFFFFFFFFF #207 #207 A7FEFFFFFFFF 800000000080",
};

// Row A08000000080 is -2147483648.5. Trunc cuts it to the smallest int32_t, but Round goes away
// from zero to -2147483649 and ends with 207. Int and Frac have no such limit and give a result in
// every row.
TEST_F(Real6Test, WholePartsOnTiesAndExtremes) {
  for (std::string_view row : kWholePartTable) {
    auto w = Words(row);
    ASSERT_EQ(w.size(), 5u) << row;
    Real6 x = R(Hex(w[0]));
    int error = 0;
    // The index picks both the function and its column in the row: 1 is Trunc, 2 is Round.
    for (int i : {1, 2}) {
      int32_t got = IntOf([&] { return i == 1 ? Trunc(x) : Round(x); }, error);
      if (w[i][0] == '#') {
        EXPECT_EQ(error, std::stoi(std::string(w[i].substr(1)))) << row << " " << i;
      } else {
        EXPECT_EQ(error, 0) << row << " " << i;
        EXPECT_EQ(got, std::stol(std::string(w[i]))) << row << " " << i;
      }
    }
    // Bytes are compared so that a zero result must be six zero bytes, even for 000102030485, a
    // zero with leftovers in its other bytes.
    EXPECT_EQ(Int(x).Bytes(), Hex(w[3])) << row;
    EXPECT_EQ(Frac(x).Bytes(), Hex(w[4])) << row;
  }
}

// The first implementation, kept as it was: every operation on wide integers, rounded by
// one general routine; conversions through the double library.
namespace first {

using Wide = unsigned __int128;

// Position of the highest set bit, counted from 1: 2^40 gives 64 - 23 = 41. The
// count-leading-zeros builtin is undefined for 0, so each half is tested before it is used.
int BitLength(Wide v) {
  uint64_t high = static_cast<uint64_t>(v >> 64), low = static_cast<uint64_t>(v);
  if (high) return 128 - __builtin_clzll(high);
  return low ? 64 - __builtin_clzll(low) : 0;
}

// Rounds mag * 2^e to a Real, ties to even; sticky says that nonzero bits below mag were already
// dropped. For 2^40 + 1 with e = 0 the length is 41 and one bit is cut, a tie with m = 2^39 even.
// So m stays, e becomes 1 and the exponent byte is 1 + 168 = A9h.
Outcome Pack(bool negative, Wide mag, int e, bool sticky = false) {
  Outcome o;
  // Zero has no leading bit to normalise, so it leaves early as six zero bytes, whatever the sign.
  if (mag == 0) return o;
  int len = BitLength(mag);
  uint64_t m = 0;
  if (len > 40) {
    int shift = len - 40;
    Wide rest = mag & ((Wide(1) << shift) - 1), half = Wide(1) << (shift - 1);
    m = static_cast<uint64_t>(mag >> shift);
    e += shift;
    // An apparent half counts as more than half when sticky is set; only a true half looks at
    // whether m is odd.
    if (rest > half || (rest == half && (sticky || (m & 1)))) ++m;
    // Rounding up forty set bits needs a 41st. Halving loses nothing, because the low bits are all
    // zero then.
    if (m == uint64_t(1) << 40) {
      m >>= 1;
      ++e;
    }
  } else {
    // Shorter magnitudes are moved up until bit 39 is set, which is exact. Sticky is not consulted
    // here; Divide, which sets it, passes quotients of at least 64 bits.
    m = static_cast<uint64_t>(mag) << (40 - len);
    e -= 40 - len;
  }
  int biased = e + 129 + 39;
  // The range is judged after rounding, since a carry can lift the exponent from 255 to 256 or
  // from 0 to 1.
  if (biased > 255) return {{}, kFloatingPointOverflowError};
  if (biased < 1) return o;
  o.bytes[0] = static_cast<uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) o.bytes[i] = static_cast<uint8_t>(m >> (8 * (i - 1)));
  // Bit 39 of m is always set and therefore not stored; its place, the top bit of byte 5, carries
  // the sign.
  o.bytes[5] = static_cast<uint8_t>((o.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
  return o;
}

Outcome FromDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  bool negative = (bits >> 63) != 0;
  int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t(1) << 52) - 1);
  if (exponent == 0x7FF)
    return {{}, fraction ? kInvalidFloatingPointError : kFloatingPointOverflowError};
  // Zeros and subnormal doubles lie far below 2^-128, so both become 0.
  if (exponent == 0) return {};
  // 1075 is the double's bias 1023 plus its 52 fraction bits, which makes the mantissa a whole
  // number. For 1.0, 2^52 with e = -52 is cut by 13 bits to 2^39 with e = -39, exponent byte 129.
  return Pack(negative, fraction | uint64_t(1) << 52, exponent - 1075);
}

// The value is m * 2^e with the sign apart. m is 0 for zero and otherwise lies from 2^39 up to
// 2^40, which the shifts in Add and Divide rely on.
struct Unpacked {
  bool negative = false;
  uint64_t m = 0;
  int e = 0;
};

Unpacked Unpack(const Bytes6& b) {
  Unpacked u;
  if (b[0] == 0) return u;
  uint64_t f = uint64_t(b[1]) | uint64_t(b[2]) << 8 | uint64_t(b[3]) << 16 | uint64_t(b[4]) << 24 |
               uint64_t(b[5] & 0x7F) << 32;
  u.negative = (b[5] & 0x80) != 0;
  u.m = f | uint64_t(1) << 39;
  // 168 is the bias 129 plus the 39 fraction bits. For 1.5, byte 0 is 129, m is 3 * 2^38 and e is
  // -39.
  u.e = int(b[0]) - 168;
  return u;
}

double ToDouble(const Bytes6& b) {
  Unpacked u = Unpack(b);
  if (u.m == 0) return 0.0;
  double d = std::ldexp(static_cast<double>(u.m), u.e);
  return u.negative ? -d : d;
}

Bytes6 Negate(const Bytes6& b) {
  // A zero with leftover bytes comes back as plain zero instead of getting its sign bit flipped.
  if (b[0] == 0) return {};
  Bytes6 r = b;
  r[5] ^= 0x80;
  return r;
}

Outcome Add(const Bytes6& a, const Bytes6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  // With one operand zero the other is returned unrounded; with both zero the result is six zero
  // bytes, so leftovers in a zero operand do not reach the sum.
  if (y.m == 0) return x.m == 0 ? Outcome{} : Outcome{a, 0};
  if (x.m == 0) return {b, 0};
  const Bytes6* larger = &a;
  if (x.e < y.e) {
    std::swap(x, y);
    larger = &b;
  }
  int d = x.e - y.e;
  // Past 80 places the smaller term is far less than half a unit of the larger and cannot change
  // it. The limit also bounds the shift below: 40 + 80 bits plus a carry fit in 128.
  if (d > 80) return {*larger, 0};
  // Both terms are brought to the smaller exponent, so the sum is exact and Pack rounds only once.
  // For 1 + 2^-40, d is 40 and the sum 2^79 + 2^39 is a tie that gives 1.
  Wide big = Wide(x.m) << d, small = y.m;
  if (x.negative == y.negative) return Pack(x.negative, big + small, y.e);
  if (big == small) return {};
  if (big > small) return Pack(x.negative, big - small, y.e);
  return Pack(y.negative, small - big, y.e);
}

Outcome Multiply(const Bytes6& a, const Bytes6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.m == 0 || y.m == 0) return {};
  // Two 40-bit mantissas make at most 80 bits, so the product is exact before Pack rounds it.
  return Pack(x.negative != y.negative, Wide(x.m) * y.m, x.e + y.e);
}

Outcome Divide(const Bytes6& a, const Bytes6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  // Tested before the dividend, so that 0/0 is an error and not 0.
  if (y.m == 0) return {{}, kDivisionByZeroError};
  if (x.m == 0) return {};
  // The 64 extra bits give a quotient of 64 or 65 bits, more than the 40 kept. What division still
  // cuts off is reported to Pack as a nonzero remainder, without which a value just above a half
  // would pass for a tie.
  Wide n = Wide(x.m) << 64;
  Wide q = n / y.m, r = n % y.m;
  return Pack(x.negative != y.negative, q, x.e - y.e - 64, r != 0);
}

// Expects a value already made whole by the caller. The range is tested first because converting
// an out-of-range double to int32_t is undefined.
int32_t ToLongint(double v, int& error) {
  error = v < -2147483648.0 || v > 2147483647.0 ? kInvalidFloatingPointError : 0;
  return error ? 0 : static_cast<int32_t>(v);
}

}  // namespace first

// Operands of every kind: exponents near 1 and over the whole range, fractions at random
// and with the bit patterns of ties, the three zeros.
class Operands {
 public:
  explicit Operands(uint64_t seed) : rng_(seed) {}
  // Three draws in a hundred are zeros. A nonzero nearExponent puts most of the others between 45
  // below and 2 above it, so that the two terms of a sum overlap and rounding matters. With 0, as
  // after a zero operand, the exponent comes from the two wider ranges.
  Bytes6 Next(int nearExponent = 0) {
    uint64_t pick = rng_() % 100;
    if (pick < 3) {
      const Bytes6 zeros[] = {{}, {0, 0, 0, 0, 0, 0x80}, {0, 1, 2, 3, 4, 0x85}};
      return zeros[pick];
    }
    int exponent;
    if (nearExponent && pick < 60)
      exponent = std::clamp(nearExponent - int(rng_() % 48) + 2, 1, 255);
    else if (pick < 85)
      exponent = 129 + int(rng_() % 91) - 45;
    else
      exponent = 1 + int(rng_() % 255);
    uint64_t fraction = rng_() & ((uint64_t(1) << 39) - 1);
    // Half of the draws get a special pattern. Cleared or set low bits and fractions from 0 to 3
    // lead to ties and long carries far more often than uniform bits would.
    switch (rng_() % 6) {
      case 0:
        fraction &= ~((uint64_t(1) << (rng_() % 39)) - 1);  // low bits clear
        break;
      case 1:
        fraction |= (uint64_t(1) << (rng_() % 39)) - 1;  // low bits set
        break;
      case 2:
        fraction = rng_() % 4;
        break;
      default:
        break;
    }
    // Exponent in bits 0 to 7, fraction in 8 to 46, sign in 47: written out low byte first, this
    // is the Real's memory order.
    uint64_t bits = uint64_t(exponent) | fraction << 8 | (rng_() & 1) << 47;
    Bytes6 b;
    for (int i = 0; i < 6; ++i) b[i] = static_cast<uint8_t>(bits >> (8 * i));
    return b;
  }
  // Draws from the same sequence as Next, so adding, removing or reordering calls changes all
  // later operands of a run.
  uint64_t Raw() { return rng_(); }

 private:
  std::mt19937_64 rng_;
};

TEST_F(Real6Test, ArithmeticMatchesTheFirstImplementation) {
  Operands draw(20240611);
  for (int i = 0; i < 100000; ++i) {
    // a has to be drawn first, because its exponent byte steers the draw of b.
    Bytes6 a = draw.Next(), b = draw.Next(a[0]);
    Real6 x = R(a), y = R(b);
    ASSERT_EQ(Of([&] { return x + y; }), first::Add(a, b)) << Show(a, "+", b);
    // The reference has no subtraction of its own: a - b is a plus the negated b, exact because
    // negation only flips the sign bit.
    ASSERT_EQ(Of([&] { return x - y; }), first::Add(a, first::Negate(b))) << Show(a, "-", b);
    ASSERT_EQ(Of([&] { return x * y; }), first::Multiply(a, b)) << Show(a, "*", b);
    ASSERT_EQ(Of([&] { return x / y; }), first::Divide(a, b)) << Show(a, "/", b);
    ASSERT_EQ(OfValues(RealSum, x, y), first::Add(a, b)) << Show(a, "+", b);
    ASSERT_EQ(OfValues(RealDifference, x, y), first::Add(a, first::Negate(b))) << Show(a, "-", b);
    ASSERT_EQ(OfValues(RealProduct, x, y), first::Multiply(a, b)) << Show(a, "*", b);
    ASSERT_EQ(OfValues(RealQuotient, x, y), first::Divide(a, b)) << Show(a, "/", b);
  }
}

TEST_F(Real6Test, ConversionsMatchTheFirstImplementation) {
  Operands draw(19890101);
  for (int i = 0; i < 30000; ++i) {
    // Doubles near and beyond the Real range, a third of them on or beside a tie.
    uint64_t bits = draw.Raw();
    // Binary exponents from -135 to 132, a few beyond each end of the Real range of -128 to 126,
    // so underflow and overflow both occur.
    uint64_t exponent = 1023 - 135 + draw.Raw() % 268;
    bits = (bits & ~(uint64_t(0x7FF) << 52)) | exponent << 52;
    // A double has 52 fraction bits and a Real 39, so the low 13 are cut, and 1000h is their half.
    // The result is 0FFFh, 1000h or 1001h: just below the tie, on it, or just above.
    if (i % 3 == 0) bits = (bits & ~uint64_t(0x1FFF)) | (0x1000 + draw.Raw() % 3 - 1);
    double d = std::bit_cast<double>(bits);
    ASSERT_EQ(Of([&] { return Real6(d); }), first::FromDouble(d)) << std::hexfloat << d;
    // The random shift of 0 to 63 gives integers of many lengths; unshifted draws would nearly all
    // have more than 40 bits.
    auto n = static_cast<int64_t>(draw.Raw() >> (draw.Raw() % 64));
    if (draw.Raw() & 1) n = -n;
    // The reference gets the magnitude by unsigned subtraction, which stays defined for the most
    // negative integer, where negating the signed value would overflow.
    ASSERT_EQ(Of([&] { return Real6(n); }),
              first::Pack(n < 0, n < 0 ? uint64_t(0) - uint64_t(n) : uint64_t(n), 0))
        << n;

    // Exponents around 162 centre the draws on the int32_t limit, whose exponent byte is A0h =
    // 160, while still giving many values with a fraction to cut.
    Bytes6 a = draw.Next(129 + 33);
    Real6 x = R(a);
    double exact = first::ToDouble(a);
    ASSERT_EQ(x.ToDouble(), exact) << ::testing::PrintToString(x);
    int error = 0, expectedError = 0;
    int32_t expected = first::ToLongint(std::trunc(exact), expectedError);
    ASSERT_EQ(IntOf([&] { return Trunc(x); }, error), expected) << ::testing::PrintToString(x);
    ASSERT_EQ(error, expectedError) << ::testing::PrintToString(x);
    // std::round takes halves away from zero, as Round does; a function that rounds halves to even
    // would disagree on 2.5.
    expected = first::ToLongint(std::round(exact), expectedError);
    ASSERT_EQ(IntOf([&] { return Round(x); }, error), expected) << ::testing::PrintToString(x);
    ASSERT_EQ(error, expectedError) << ::testing::PrintToString(x);
    // For -0.5 std::trunc gives -0.0, which FromDouble turns into six zero bytes, so Int is held
    // to an unsigned zero here.
    ASSERT_EQ(Int(x).Bytes(), first::FromDouble(std::trunc(exact)).bytes)
        << ::testing::PrintToString(x);
    // The subtraction is exact in a double, because the fraction is made of bits the value already
    // has, so the reference adds no rounding of its own.
    ASSERT_EQ(Frac(x).Bytes(), first::FromDouble(exact - std::trunc(exact)).bytes)
        << ::testing::PrintToString(x);
  }
}

}  // namespace
