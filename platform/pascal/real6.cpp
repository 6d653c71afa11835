#include "platform/pascal/real6.h"

#include <cmath>
#include <utility>

#include "platform/pascal/runtime.h"

namespace platform {

namespace {

using u128 = unsigned __int128;

constexpr int kBias = 129;
constexpr int kFractionBits = 39;
// Value of a Real = m * 2^(E - kShift), m the 40-bit mantissa with its leading 1.
constexpr int kShift = kBias + kFractionBits;
constexpr uint64_t kHiddenBit = uint64_t(1) << kFractionBits;

struct Unpacked {
  bool negative = false;
  uint64_t m = 0;  // 0 for the value 0, else 2^39 <= m < 2^40
  int e = 0;       // value = m * 2^e
};

int BitLength(u128 v) {
  int n = 0;
  while (v) {
    v >>= 1;
    ++n;
  }
  return n;
}

Unpacked Unpack(const Real6& x) {
  Unpacked u;
  auto b = x.Bytes();
  if (b[0] == 0) return u;
  uint64_t f = uint64_t(b[1]) | uint64_t(b[2]) << 8 | uint64_t(b[3]) << 16 | uint64_t(b[4]) << 24 |
               uint64_t(b[5] & 0x7F) << 32;
  u.negative = (b[5] & 0x80) != 0;
  u.m = f | kHiddenBit;
  u.e = int(b[0]) - kShift;
  return u;
}

// Rounds mag * 2^e (and, when sticky, a little more) to a Real: to nearest, ties to even.
// With sticky set the caller gives at least two bits beyond the 40 kept.
Real6 Pack(bool negative, u128 mag, int e, bool sticky = false) {
  if (mag == 0) return Real6();
  int len = BitLength(mag);
  uint64_t m;
  if (len > 40) {
    int shift = len - 40;
    u128 rest = mag & ((u128(1) << shift) - 1);
    u128 half = u128(1) << (shift - 1);
    m = static_cast<uint64_t>(mag >> shift);
    e += shift;
    if (rest > half || (rest == half && (sticky || (m & 1)))) ++m;
    if (m == uint64_t(1) << 40) {
      m >>= 1;
      ++e;
    }
  } else {
    m = static_cast<uint64_t>(mag) << (40 - len);
    e -= 40 - len;
  }
  int biased = e + kShift;
  if (biased > 255) RunError(kFloatingPointOverflowError);
  if (biased < 1) return Real6();
  std::array<uint8_t, 6> b;
  uint64_t f = m & (kHiddenBit - 1);
  b[0] = static_cast<uint8_t>(biased);
  for (int i = 1; i <= 5; ++i) b[i] = static_cast<uint8_t>(f >> (8 * (i - 1)));
  if (negative) b[5] |= 0x80;
  return Real6::FromBytes(b);
}

}  // namespace

Real6::Real6(double value) {
  if (std::isnan(value)) RunError(kInvalidFloatingPointError);
  if (std::isinf(value)) RunError(kFloatingPointOverflowError);
  if (value == 0) return;
  int ex = 0;
  double fr = std::frexp(std::fabs(value), &ex);  // 0.5 <= fr < 1
  uint64_t mant = static_cast<uint64_t>(std::ldexp(fr, 53));
  *this = Pack(value < 0, mant, ex - 53);
}

void Real6::SetInteger(int64_t v) {
  uint64_t mag = v < 0 ? uint64_t(0) - uint64_t(v) : uint64_t(v);
  *this = Pack(v < 0, mag, 0);
}

void Real6::SetUnsigned(uint64_t v) {
  *this = Pack(false, v, 0);
}

Real6 Real6::FromBytes(const std::array<uint8_t, 6>& bytes) {
  Real6 r;
  for (int i = 0; i < 6; ++i) r.b_[i] = bytes[i];
  return r;
}

Real6 Real6::FromBytes(const uint8_t* bytes) {
  Real6 r;
  for (int i = 0; i < 6; ++i) r.b_[i] = bytes[i];
  return r;
}

std::array<uint8_t, 6> Real6::Bytes() const {
  return {b_[0], b_[1], b_[2], b_[3], b_[4], b_[5]};
}

double Real6::ToDouble() const {
  Unpacked u = Unpack(*this);
  if (u.m == 0) return 0.0;
  double d = std::ldexp(static_cast<double>(u.m), u.e);
  return u.negative ? -d : d;
}

Real6 Real6::Max() {
  return FromBytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F});
}
Real6 Real6::MinNormal() {
  return FromBytes({0x01, 0, 0, 0, 0, 0});
}

Real6 Real6::operator-() const {
  if (IsZero()) return Real6();
  Real6 r = *this;
  r.b_[5] ^= 0x80;
  return r;
}

Real6 operator+(const Real6& a, const Real6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (y.m == 0) return x.m == 0 ? Real6() : a;
  if (x.m == 0) return b;
  const Real6* larger = &a;
  if (x.e < y.e) {
    std::swap(x, y);
    larger = &b;
  }
  int d = x.e - y.e;
  // Further apart than this, the smaller one lies far below half a unit of the larger.
  if (d > 80) return *larger;
  u128 big = u128(x.m) << d, small = y.m;
  if (x.negative == y.negative) return Pack(x.negative, big + small, y.e);
  if (big == small) return Real6();
  if (big > small) return Pack(x.negative, big - small, y.e);
  return Pack(y.negative, small - big, y.e);
}

Real6 operator-(const Real6& a, const Real6& b) {
  return a + (-b);
}

Real6 operator*(const Real6& a, const Real6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (x.m == 0 || y.m == 0) return Real6();
  return Pack(x.negative != y.negative, u128(x.m) * y.m, x.e + y.e);
}

Real6 operator/(const Real6& a, const Real6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  if (y.m == 0) RunError(kDivisionByZeroError);
  if (x.m == 0) return Real6();
  u128 n = u128(x.m) << 64;
  u128 q = n / y.m, r = n % y.m;
  return Pack(x.negative != y.negative, q, x.e - y.e - 64, r != 0);
}

int Real6::Compare(const Real6& a, const Real6& b) {
  Unpacked x = Unpack(a), y = Unpack(b);
  int sx = x.m == 0 ? 0 : x.negative ? -1 : 1;
  int sy = y.m == 0 ? 0 : y.negative ? -1 : 1;
  if (sx != sy) return sx < sy ? -1 : 1;
  if (sx == 0) return 0;
  int c = x.e != y.e ? (x.e < y.e ? -1 : 1) : x.m != y.m ? (x.m < y.m ? -1 : 1) : 0;
  return sx > 0 ? c : -c;
}

namespace {
int32_t ToLongint(double v) {
  if (v < -2147483648.0 || v > 2147483647.0) RunError(kInvalidFloatingPointError);
  return static_cast<int32_t>(v);
}
}  // namespace

int32_t Trunc(const Real6& x) {
  return ToLongint(std::trunc(x.ToDouble()));
}
int32_t Round(const Real6& x) {
  return ToLongint(std::round(x.ToDouble()));
}

// The whole part and the rest of a Real are made of its own bits, so a double (which holds
// every Real exactly) gives them exactly.
Real6 Int(const Real6& x) {
  return Real6(std::trunc(x.ToDouble()));
}
Real6 Frac(const Real6& x) {
  double d = x.ToDouble();
  return Real6(d - std::trunc(d));
}

Real6 Abs(const Real6& x) {
  return x.IsNegative() ? -x : x;
}
Real6 Sqr(const Real6& x) {
  return x * x;
}

Real6 Sqrt(const Real6& x) {
  if (x.IsNegative()) RunError(kInvalidFloatingPointError);
  Unpacked u = Unpack(x);
  if (u.m == 0) return Real6();
  u128 m = u.m;
  int e = u.e;
  if (e & 1) {
    m <<= 1;
    --e;
  }
  m <<= 80;  // a root of 60 bits: enough beyond the 40 kept
  e -= 80;
  u128 rest = m, root = 0, bit = u128(1) << 126;
  while (bit > rest) bit >>= 2;
  while (bit) {
    if (rest >= root + bit) {
      rest -= root + bit;
      root = (root >> 1) + bit;
    } else {
      root >>= 1;
    }
    bit >>= 2;
  }
  return Pack(false, root, e / 2, rest != 0);
}

}  // namespace platform
