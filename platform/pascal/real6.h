// The 6-byte Real of the system's programs, kept exactly as in memory and on disk: byte 0 the
// exponent biased by 129 (0 = the value 0), bytes 1..5 the 39-bit fraction below a hidden
// leading 1, least significant byte first, bit 7 of byte 5 the sign. Every operation rounds
// its exact result to these 40 bits (to nearest, ties to even), so sums, limits and
// comparisons come out as they did on the PC. Integers and double literals convert on the way
// in: `Real6 flow = count * factor;  if (setFlow > 0.2) ...`.
#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <type_traits>

namespace platform {

// Run-time errors of real arithmetic.
inline constexpr int kDivisionByZeroError = 200;
inline constexpr int kFloatingPointOverflowError = 205;
inline constexpr int kInvalidFloatingPointError = 207;

class Real6 {
 public:
  Real6() = default;
  // Exact for every value of up to 40 bits (all 32-bit integers), else rounded.
  template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool>) Real6(I value) {
    if constexpr (std::is_signed_v<I>)
      SetInteger(static_cast<int64_t>(value));
    else
      SetUnsigned(static_cast<uint64_t>(value));
  }
  // Rounded to nearest (ties to even). Beyond the largest Real: run-time error 205; below
  // the smallest normal value: 0.
  Real6(double value);

  static Real6 FromBytes(const std::array<uint8_t, 6>& bytes);
  static Real6 FromBytes(const uint8_t* bytes);
  std::array<uint8_t, 6> Bytes() const;

  // The exact value (a double holds every Real).
  double ToDouble() const;
  explicit operator double() const { return ToDouble(); }

  // The largest value, FF FF FF FF FF 7F (about 1.7e38), and the smallest normal one,
  // 01 00 00 00 00 00 (2^-128, about 2.9e-39).
  static Real6 Max();
  static Real6 MinNormal();

  bool IsZero() const { return b_[0] == 0; }
  bool IsNegative() const { return b_[0] != 0 && (b_[5] & 0x80) != 0; }

  Real6 operator-() const;
  Real6 operator+() const { return *this; }
  Real6& operator+=(const Real6& o) { return *this = *this + o; }
  Real6& operator-=(const Real6& o) { return *this = *this - o; }
  Real6& operator*=(const Real6& o) { return *this = *this * o; }
  Real6& operator/=(const Real6& o) { return *this = *this / o; }

  friend Real6 operator+(const Real6& a, const Real6& b);
  friend Real6 operator-(const Real6& a, const Real6& b);
  friend Real6 operator*(const Real6& a, const Real6& b);
  // Division by 0 is run-time error 200.
  friend Real6 operator/(const Real6& a, const Real6& b);

  // Compared by value; every Real with exponent byte 0 is the same 0.
  friend bool operator==(const Real6& a, const Real6& b) { return Compare(a, b) == 0; }
  friend std::strong_ordering operator<=>(const Real6& a, const Real6& b) {
    return Compare(a, b) <=> 0;
  }

 private:
  static int Compare(const Real6& a, const Real6& b);
  void SetInteger(int64_t v);
  void SetUnsigned(uint64_t v);

  uint8_t b_[6] = {};
};

static_assert(sizeof(Real6) == 6 && alignof(Real6) == 1);
static_assert(std::is_trivially_copyable_v<Real6>);

// Whole part towards zero, as a 32-bit longint; outside its range run-time error 207.
int32_t Trunc(const Real6& x);
// Nearest longint, halves away from zero; outside its range run-time error 207.
int32_t Round(const Real6& x);
// Whole part towards zero and the rest, both as Reals (exact).
Real6 Int(const Real6& x);
Real6 Frac(const Real6& x);
Real6 Abs(const Real6& x);
Real6 Sqr(const Real6& x);
// Rounded square root; a negative argument is run-time error 207.
Real6 Sqrt(const Real6& x);

}  // namespace platform
