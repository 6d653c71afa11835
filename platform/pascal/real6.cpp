#include "platform/pascal/real6.h"

#include <cmath>
#include <cstdio>
#include <ostream>
#include <utility>

#include "platform/pascal/runtime.h"

namespace platform {

namespace {

using u128 = real6detail::Wide;
constexpr int kShift = 129 + 39;  // value = m * 2^(exponent byte - kShift)
constexpr uint64_t kHiddenBit = uint64_t(1) << 39;

struct Unpacked {
  bool negative = false;
  uint64_t m = 0;  // 0 for the value 0, else 2^39 <= m < 2^40
  int e = 0;       // value = m * 2^e
};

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

Real6 Pack(bool negative, u128 mag, int e, bool sticky = false) {
  return Real6::FromBytes(real6detail::Pack(negative, mag, e, sticky));
}

}  // namespace

void real6detail::Fail(int error) {
  RunError(error);
}

Real6 Real6::FromBytes(const uint8_t* bytes) {
  return FromBytes({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]});
}

double Real6::ToDouble() const {
  Unpacked u = Unpack(*this);
  if (u.m == 0) return 0.0;
  double d = std::ldexp(static_cast<double>(u.m), u.e);
  return u.negative ? -d : d;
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

Real6 Ln(const Real6& x) {
  if (x <= Real6(0)) RunError(kInvalidFloatingPointError);
  return Real6(std::log(x.ToDouble()));
}

Real6 Exp(const Real6& x) {
  return Real6(std::exp(x.ToDouble()));  // past the largest Real: infinity, error 205
}

Real6 Sin(const Real6& x) {
  return Real6(std::sin(x.ToDouble()));
}
Real6 Cos(const Real6& x) {
  return Real6(std::cos(x.ToDouble()));
}
Real6 ArcTan(const Real6& x) {
  return Real6(std::atan(x.ToDouble()));
}
Real6 Pi() {
  return Real6(3.14159265358979323846);
}

void PrintTo(const Real6& x, std::ostream* os) {
  char buf[64];
  auto b = x.Bytes();
  std::snprintf(buf, sizeof buf, "%.12g [%02X %02X %02X %02X %02X %02X]", x.ToDouble(), b[0], b[1],
                b[2], b[3], b[4], b[5]);
  *os << buf;
}

}  // namespace platform
