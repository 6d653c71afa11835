// The 6-byte Real of the system's programs, kept exactly as in memory and on disk: byte 0 the
// exponent biased by 129 (0 = the value 0), bytes 1..5 the 39-bit fraction below a hidden
// leading 1, least significant byte first, bit 7 of byte 5 the sign. Every operation rounds
// its exact result to these 40 bits (to nearest, ties to even), so sums, limits and
// comparisons come out as they did on the PC. Integers and double literals convert on the way
// in: `Real6 flow = count * factor;  if (setFlow > 0.2) ...`.
#pragma once

#include <array>
#include <bit>
#include <compare>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <type_traits>
#include <utility>

namespace platform {

// Run-time errors of real arithmetic.
inline constexpr int kDivisionByZeroError = 200;
inline constexpr int kFloatingPointOverflowError = 205;
inline constexpr int kInvalidFloatingPointError = 207;

namespace real6detail {
static_assert(std::endian::native == std::endian::little);
using Bytes = std::array<uint8_t, 6>;

[[noreturn]] void Fail(int error);  // RunError

// The six bytes as the low 48 bits of a number, byte 0 lowest: bits 0..7 the exponent byte,
// 8..46 the fraction, 47 the sign.
constexpr uint64_t kFractionMask = (uint64_t(1) << 39) - 1;
constexpr uint64_t kSignBit = uint64_t(1) << 47;

constexpr Bytes BytesOf(uint64_t bits) {
  return {static_cast<uint8_t>(bits),       static_cast<uint8_t>(bits >> 8),
          static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24),
          static_cast<uint8_t>(bits >> 32), static_cast<uint8_t>(bits >> 40)};
}

// The Real nearest to mag * 2^e, rounded to nearest with ties to even, as its 48 bits. With
// sticky the exact value is a little more than mag * 2^e (less than one unit of mag's last
// bit more); the caller then gives at least one bit beyond the 40 kept. Beyond the largest
// Real: run-time error 205; below the smallest normal value: 0.
constexpr uint64_t Round(bool negative, uint64_t mag, int e, bool sticky = false) {
  if (mag == 0) return 0;
  int len = 64 - __builtin_clzll(mag);
  uint64_t m;
  if (len > 40) {
    int shift = len - 40;
    uint64_t rest = mag & ((uint64_t(1) << shift) - 1), half = uint64_t(1) << (shift - 1);
    m = mag >> shift;
    e += shift;
    if (rest > half || (rest == half && (sticky || (m & 1)))) ++m;
    if (m >> 40) {
      m >>= 1;
      ++e;
    }
  } else {
    m = mag << (40 - len);
    e -= 40 - len;
  }
  int biased = e + 129 + 39;  // value = m * 2^(exponent byte - 168)
  if (biased > 255) Fail(kFloatingPointOverflowError);
  if (biased < 1) return 0;  // below the smallest normal value
  return uint64_t(biased) | (m & kFractionMask) << 8 | (negative ? kSignBit : 0);
}

// A double keeps 52 fraction bits beside its hidden 1, a Real 39: the 13 lowest go, rounded
// to nearest with ties to even, and a carry runs on into the exponent. The exponents differ
// by 1023 - 129.
constexpr uint64_t FromDouble(double value) {
  uint64_t bits = std::bit_cast<uint64_t>(value);
  uint64_t magnitude = bits & ~(uint64_t(1) << 63);
  int exponent = static_cast<int>(magnitude >> 52);
  if (exponent == 0x7FF)
    Fail((magnitude << 12) ? kInvalidFloatingPointError : kFloatingPointOverflowError);
  if (exponent == 0) return 0;  // 0, and doubles far below the smallest Real
  // Up by one above the half, and on the half when odd: without a branch, as the two ways
  // go at random.
  uint64_t rest = magnitude & 0x1FFF, kept = magnitude >> 13;
  kept += (rest + 0xFFF + (kept & 1)) >> 13;
  int biased = static_cast<int>(kept >> 39) - (1023 - 129);
  if (biased > 255) Fail(kFloatingPointOverflowError);
  if (biased < 1) return 0;
  return uint64_t(biased) | (kept & kFractionMask) << 8 | ((bits >> 63) ? kSignBit : 0);
}

// The arithmetic on the 48 bits of the operands, exact: where the double result lies on a
// half between two Reals (below).
struct Unpacked {
  bool negative;
  uint64_t m;  // 0 for the value 0, else 2^39 <= m < 2^40
  int e;       // value = m * 2^e
};

inline Unpacked Unpack(uint64_t bits) {
  int exponent = static_cast<int>(bits & 0xFF);
  if (exponent == 0) return {false, 0, 0};
  return {(bits & kSignBit) != 0, ((bits >> 8) & kFractionMask) | uint64_t(1) << 39,
          exponent - (129 + 39)};
}

// a + b, or a - b with flip. The fractions are lined up in 64 bits with 23 bits to spare
// below the larger one; what falls off the smaller one's end is kept as sticky.
[[gnu::cold, gnu::noinline]] inline uint64_t AddExact(uint64_t a, uint64_t b, bool flip) {
  if ((b & 0xFF) == 0) return (a & 0xFF) == 0 ? 0 : a;
  if (flip) b ^= kSignBit;
  if ((a & 0xFF) == 0) return b;
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.e < y.e || (x.e == y.e && x.m < y.m)) std::swap(x, y);
  int d = x.e - y.e;
  uint64_t big = x.m << 23, small;
  bool sticky = false;
  if (d <= 23) {
    small = y.m << (23 - d);
  } else if (d < 64) {
    small = y.m >> (d - 23);
    sticky = (y.m & ((uint64_t(1) << (d - 23)) - 1)) != 0;
  } else {
    small = 0;
    sticky = true;
  }
  int e = x.e - 23;
  if (x.negative == y.negative) return Round(x.negative, big + small, e, sticky);
  if (big == small) return 0;  // only when nothing fell off: d <= 23
  // A sticky rest lowers the difference by less than one unit: one unit less, plus sticky.
  return Round(x.negative, big - small - (sticky ? 1 : 0), e, sticky);
}

// Two fractions of 40 bits give 79 or 80; the top 40 and two more are rounded with the
// rest as sticky.
[[gnu::cold, gnu::noinline]] inline uint64_t MultiplyExact(uint64_t a, uint64_t b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.m == 0 || y.m == 0) return 0;
  unsigned __int128 p = static_cast<unsigned __int128>(x.m) * y.m;
  int shift = (p >> 79) ? 38 : 37;
  uint64_t top = static_cast<uint64_t>(p >> shift);
  bool sticky = (static_cast<uint64_t>(p) & ((uint64_t(1) << shift) - 1)) != 0;
  return Round(x.negative != y.negative, top, x.e + y.e + shift, sticky);
}

// The quotient of the fractions to 46 or 47 bits, in two steps that each fit 64 bits, and
// whether anything was left over.
[[gnu::cold, gnu::noinline]] inline uint64_t DivideExact(uint64_t a, uint64_t b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (y.m == 0) Fail(kDivisionByZeroError);
  if (x.m == 0) return 0;
  uint64_t n = x.m << 23;
  uint64_t q1 = n / y.m, r1 = n % y.m;
  uint64_t n2 = r1 << 23;
  uint64_t q2 = n2 / y.m, r2 = n2 % y.m;
  return Round(x.negative != y.negative, q1 << 23 | q2, x.e - y.e - 46, r2 != 0);
}

// The exact value of a Real's 48 bits as a double (a double holds every Real): the sign,
// the exponent and the fraction (the fraction's 39 bits on top of the double's 52).
inline double DoubleOf(uint64_t bits) {
  const uint64_t exponent = bits & 0xFF;
  if (exponent == 0) return 0.0;
  return std::bit_cast<double>((bits & kSignBit) << 16 | (exponent + (1023 - 129)) << 52 |
                               ((bits >> 8) & kFractionMask) << 13);
}

// The double sum, product or quotient of two Reals is the exact result rounded to 53 bits
// (no Real is near the double's limits). Rounded on to 40 bits it is the exact result
// rounded to 40, as every half between two neighbouring Reals is a double too, which the
// double result cannot pass on its way: unless the 53 bits lie on such a half themselves,
// and then only the exact operation tells which way it goes.
inline bool OnAHalf(double value) {
  return (std::bit_cast<uint64_t>(value) & 0x1FFF) == 0x1000;
}

inline uint64_t Add(uint64_t a, uint64_t b, bool flip) {
  const double y = DoubleOf(b);
  const double sum = DoubleOf(a) + (flip ? -y : y);
  if (OnAHalf(sum)) [[unlikely]]
    return AddExact(a, b, flip);
  return FromDouble(sum);
}

inline uint64_t Multiply(uint64_t a, uint64_t b) {
  const double product = DoubleOf(a) * DoubleOf(b);
  if (OnAHalf(product)) [[unlikely]]
    return MultiplyExact(a, b);
  return FromDouble(product);
}

inline uint64_t Divide(uint64_t a, uint64_t b) {
  if ((b & 0xFF) == 0) Fail(kDivisionByZeroError);
  const double quotient = DoubleOf(a) / DoubleOf(b);
  if (OnAHalf(quotient)) [[unlikely]]
    return DivideExact(a, b);
  return FromDouble(quotient);
}

// FromDouble's rounding on the double's own bits: the value of the Real it gives.
inline double RoundedToReal(double value) {
  const uint64_t bits = std::bit_cast<uint64_t>(value), sign = bits & (uint64_t(1) << 63);
  uint64_t magnitude = bits ^ sign;
  const uint64_t exponent = magnitude >> 52;
  if (exponent == 0x7FF)
    Fail((magnitude << 12) ? kInvalidFloatingPointError : kFloatingPointOverflowError);
  if (exponent == 0) return 0.0;
  magnitude = (magnitude + 0xFFF + ((magnitude >> 13) & 1)) & ~uint64_t(0x1FFF);
  const int biased = static_cast<int>(magnitude >> 52) - (1023 - 129);
  if (biased > 255) Fail(kFloatingPointOverflowError);
  if (biased < 1) return 0.0;
  return std::bit_cast<double>(magnitude | sign);
}

// The Real result of an operation on the values a and b of two Reals, from its double
// result; on a half, from the exact operation on their bits.
template <class Exact>
[[gnu::always_inline]] inline double ValueResult(double result, double a, double b, Exact exact) {
  if (OnAHalf(result)) [[unlikely]]
    return DoubleOf(exact(FromDouble(a), FromDouble(b)));
  return RoundedToReal(result);
}
}  // namespace real6detail

class Real6 {
 public:
  constexpr Real6() = default;
  // Exact for every value of up to 40 bits (all 32-bit integers), else rounded.
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) constexpr Real6(I value) {
    bool negative = false;
    uint64_t mag = static_cast<uint64_t>(value);
    if constexpr (std::is_signed_v<I>) {
      negative = value < 0;
      if (negative) mag = uint64_t(0) - mag;
    }
    SetBits(real6detail::Round(negative, mag, 0));
  }
  // Rounded to nearest (ties to even). Beyond the largest Real: run-time error 205; below
  // the smallest normal value: 0. A constant made this way is made when compiling:
  //   constexpr Real6 kTimerClock = 1193181.667;
  constexpr Real6(double value) { SetBits(real6detail::FromDouble(value)); }

  static constexpr Real6 FromBytes(const std::array<uint8_t, 6>& bytes) {
    Real6 r;
    r.Set(bytes);
    return r;
  }
  static Real6 FromBytes(const uint8_t* bytes);
  constexpr std::array<uint8_t, 6> Bytes() const {
    return {b_[0], b_[1], b_[2], b_[3], b_[4], b_[5]};
  }

  // The exact value (a double holds every Real).
  double ToDouble() const { return real6detail::DoubleOf(Bits()); }
  explicit operator double() const { return ToDouble(); }

  // The largest value, FF FF FF FF FF 7F (about 1.7e38), and the smallest normal one,
  // 01 00 00 00 00 00 (2^-128, about 2.9e-39).
  static constexpr Real6 Max() { return FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}); }
  static constexpr Real6 MinNormal() { return FromBytes({0x01, 0, 0, 0, 0, 0}); }

  constexpr bool IsZero() const { return b_[0] == 0; }
  constexpr bool IsNegative() const { return b_[0] != 0 && (b_[5] & 0x80) != 0; }

  constexpr Real6 operator-() const {
    Real6 r;
    if (!IsZero()) {
      r = *this;
      r.b_[5] ^= 0x80;
    }
    return r;
  }
  constexpr Real6 operator+() const { return *this; }
  [[gnu::always_inline]] Real6& operator+=(const Real6& o) { return *this = *this + o; }
  [[gnu::always_inline]] Real6& operator-=(const Real6& o) { return *this = *this - o; }
  [[gnu::always_inline]] Real6& operator*=(const Real6& o) { return *this = *this * o; }
  [[gnu::always_inline]] Real6& operator/=(const Real6& o) { return *this = *this / o; }

  // Always inline, so that a chain of operations keeps its operands in registers (a Real
  // handed back from a call is stored byte by byte, and the next read of it stalls).
  [[gnu::always_inline]] friend Real6 operator+(const Real6& a, const Real6& b) {
    return FromBits(real6detail::Add(a.Bits(), b.Bits(), false));
  }
  [[gnu::always_inline]] friend Real6 operator-(const Real6& a, const Real6& b) {
    return FromBits(real6detail::Add(a.Bits(), b.Bits(), true));
  }
  [[gnu::always_inline]] friend Real6 operator*(const Real6& a, const Real6& b) {
    return FromBits(real6detail::Multiply(a.Bits(), b.Bits()));
  }
  // Division by 0 is run-time error 200.
  [[gnu::always_inline]] friend Real6 operator/(const Real6& a, const Real6& b) {
    return FromBits(real6detail::Divide(a.Bits(), b.Bits()));
  }

  // Compared by value; every Real with exponent byte 0 is the same 0.
  friend constexpr bool operator==(const Real6& a, const Real6& b) { return Compare(a, b) == 0; }
  friend constexpr std::strong_ordering operator<=>(const Real6& a, const Real6& b) {
    return Compare(a, b) <=> 0;
  }

 private:
  constexpr void Set(const std::array<uint8_t, 6>& b) {
    for (int i = 0; i < 6; ++i) b_[i] = b[i];
  }
  constexpr void SetBits(uint64_t bits) {
    if (std::is_constant_evaluated()) return Set(real6detail::BytesOf(bits));
    std::memcpy(b_, &bits, sizeof b_);  // the low six bytes: the host is little-endian
  }
  // Read as four and two bytes, as they were stored (one wider read of narrower stores
  // would wait for them to reach the cache).
  uint64_t Bits() const {
    uint32_t low;
    uint16_t high;
    std::memcpy(&low, b_, 4);
    std::memcpy(&high, b_ + 4, 2);
    return low | uint64_t(high) << 32;
  }
  static Real6 FromBits(uint64_t bits) {
    Real6 r;
    r.SetBits(bits);
    return r;
  }
  friend struct Real6Access;
  // Sign, then exponent byte, then fraction.
  static constexpr int Compare(const Real6& a, const Real6& b) {
    if (!std::is_constant_evaluated()) {
      // The same on the 48 bits: exponent byte above the fraction gives the magnitude.
      const uint64_t x = a.Bits(), y = b.Bits();
      const int sx = (x & 0xFF) == 0 ? 0 : (x & real6detail::kSignBit) ? -1 : 1;
      const int sy = (y & 0xFF) == 0 ? 0 : (y & real6detail::kSignBit) ? -1 : 1;
      if (sx != sy) return sx < sy ? -1 : 1;
      if (sx == 0) return 0;
      auto magnitude = [](uint64_t v) {
        return (v & 0xFF) << 40 | ((v >> 8) & real6detail::kFractionMask);
      };
      const uint64_t mx = magnitude(x), my = magnitude(y);
      return mx == my ? 0 : (mx < my ? -1 : 1) * sx;
    }
    int sa = a.IsZero() ? 0 : a.IsNegative() ? -1 : 1;
    int sb = b.IsZero() ? 0 : b.IsNegative() ? -1 : 1;
    if (sa != sb) return sa < sb ? -1 : 1;
    if (sa == 0) return 0;
    for (int i : {0, 5, 4, 3, 2, 1}) {
      int x = i == 5 ? a.b_[5] & 0x7F : a.b_[i], y = i == 5 ? b.b_[5] & 0x7F : b.b_[i];
      if (x != y) return (x < y ? -1 : 1) * sa;
    }
    return 0;
  }

  uint8_t b_[6] = {};
};

static_assert(sizeof(Real6) == 6 && alignof(Real6) == 1);
static_assert(std::is_trivially_copyable_v<Real6>);

// The arithmetic of Reals on their values held as doubles (ToDouble of a Real, or a result
// of these): the same results and run-time errors as the operators above, for long chains
// of operations that need not pack every step into six bytes. Real6(value) is exact.
[[gnu::always_inline]] inline double RealSum(double a, double b) {
  return real6detail::ValueResult(
      a + b, a, b, [](uint64_t x, uint64_t y) { return real6detail::AddExact(x, y, false); });
}
[[gnu::always_inline]] inline double RealDifference(double a, double b) {
  return real6detail::ValueResult(
      a - b, a, b, [](uint64_t x, uint64_t y) { return real6detail::AddExact(x, y, true); });
}
[[gnu::always_inline]] inline double RealProduct(double a, double b) {
  return real6detail::ValueResult(a * b, a, b, real6detail::MultiplyExact);
}
// Division by 0 is run-time error 200.
[[gnu::always_inline]] inline double RealQuotient(double a, double b) {
  if (b == 0.0) real6detail::Fail(kDivisionByZeroError);
  return real6detail::ValueResult(a / b, a, b, real6detail::DivideExact);
}

// Whole part towards zero, as a 32-bit longint; outside its range run-time error 207.
int32_t Trunc(const Real6& x);
// Nearest longint, halves away from zero; outside its range run-time error 207.
int32_t Round(const Real6& x);
// Whole part towards zero and the rest, both as Reals (exact).
Real6 Int(const Real6& x);
Real6 Frac(const Real6& x);
Real6 Abs(const Real6& x);
[[gnu::always_inline]] inline Real6 Sqr(const Real6& x) {
  return x * x;
}
// Integers keep their type, as in Pascal (Abs(-3) is 3, not a Real).
template <class I>
requires std::is_integral_v<I>
constexpr I Abs(I v) {
  return v < 0 ? static_cast<I>(-v) : v;
}
template <class I>
requires std::is_integral_v<I>
constexpr I Sqr(I v) {
  return static_cast<I>(v * v);
}
// Rounded square root; a negative argument is run-time error 207.
Real6 Sqrt(const Real6& x);
// The transcendental functions, computed in double and rounded to a Real once. Ln of 0 or
// less is run-time error 207; Exp beyond the largest Real 205.
Real6 Ln(const Real6& x);
Real6 Exp(const Real6& x);
Real6 Sin(const Real6& x);
Real6 Cos(const Real6& x);
Real6 ArcTan(const Real6& x);
Real6 Pi();

// Test output: the value and the six bytes, "0.2 [7E CD CC CC CC 4C]".
void PrintTo(const Real6& x, std::ostream* os);

}  // namespace platform
