#include "platform/pascal/real6.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <ostream>

#include "platform/pascal/runtime.h"

namespace platform {

// The functions below work on the 48 bits of a Real; they reach them through this.
struct Real6Access {
  static uint64_t Bits(const Real6& x) { return x.Bits(); }
  static Real6 Make(uint64_t bits) { return Real6::FromBits(bits); }
};

namespace {

using real6detail::Unpack;
using real6detail::Unpacked;
using u128 = unsigned __int128;

Real6 Make(uint64_t bits) {
  return Real6Access::Make(bits);
}
uint64_t BitsOf(const Real6& x) {
  return Real6Access::Bits(x);
}

}  // namespace

void real6detail::Fail(int error) {
  RunError(error);
}

Real6 Real6::FromBytes(const uint8_t* bytes) {
  return FromBytes({bytes[0], bytes[1], bytes[2], bytes[3], bytes[4], bytes[5]});
}

namespace {
// The whole part of a Real (towards zero, or half away from zero when rounding) as a
// longint; outside its range run-time error 207.
int32_t ToLongint(const Real6& x, bool round) {
  Unpacked u = Unpack(BitsOf(x));
  if (u.m == 0 || u.e < -41) return 0;
  if (u.e >= 0) RunError(kInvalidFloatingPointError);  // 2^39 and more
  int drop = -u.e;
  uint64_t whole = round ? (u.m + (uint64_t(1) << (drop - 1))) >> drop : u.m >> drop;
  if (whole > (u.negative ? uint64_t(1) << 31 : (uint64_t(1) << 31) - 1))
    RunError(kInvalidFloatingPointError);
  return u.negative ? static_cast<int32_t>(uint64_t(0) - whole) : static_cast<int32_t>(whole);
}
}  // namespace

int32_t Trunc(const Real6& x) {
  return ToLongint(x, false);
}
int32_t Round(const Real6& x) {
  return ToLongint(x, true);
}

// The whole part and the rest of a Real are made of its own bits: the fraction bits below
// the point, or those above it.
Real6 Int(const Real6& x) {
  uint64_t bits = BitsOf(x);
  Unpacked u = Unpack(bits);
  if (u.m == 0 || u.e <= -40) return Real6();
  if (u.e >= 0) return x;
  return Make(bits & ~(((uint64_t(1) << -u.e) - 1) << 8));
}
Real6 Frac(const Real6& x) {
  Unpacked u = Unpack(BitsOf(x));
  if (u.m == 0 || u.e >= 0) return Real6();
  if (u.e <= -40) return x;
  return Make(real6detail::Round(u.negative, u.m & ((uint64_t(1) << -u.e) - 1), u.e));
}

Real6 Abs(const Real6& x) {
  return x.IsNegative() ? -x : x;
}
Real6 Sqrt(const Real6& x) {
  if (x.IsNegative()) RunError(kInvalidFloatingPointError);
  Unpacked u = Unpack(BitsOf(x));
  if (u.m == 0) return Real6();
  // The double root is the exact root rounded to 53 bits. Rounded on to 40 it is the exact
  // root rounded to 40 (a root of a Real never lies on a half of its last bit), unless the
  // 53 bits lie on such a half themselves: then the root is worked out bit by bit.
  const double quick = std::sqrt(x.ToDouble());
  if ((std::bit_cast<uint64_t>(quick) & 0x1FFF) != 0x1000) return Real6(quick);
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
  return Make(real6detail::Round(false, static_cast<uint64_t>(root), e / 2, rest != 0));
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
