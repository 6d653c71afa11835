#include "platform/pascal/format.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace platform {

namespace {

// Significant digits the run time shows of a Real.
constexpr int kRealDigits = 11;

// A decimal number digits[0].digits[1..] * 10^exp10 (digits without sign).
struct Decimal {
  std::string digits;
  int exp10 = 0;
};

// The decimal digits of |x|, as many as the run time's rounding to 11 digits needs to come
// out as on the exact value. A Real has at most 130 significant decimal digits; 31 of them,
// correctly rounded, decide the rounding unless they lie next to its half-way point (the
// twelfth digit 5 with only 0s after it, or 4 with only 9s): then the exact digits are
// taken.
Decimal DecimalDigits(double v, int significant) {
  Decimal d;
  char buf[200];
  std::snprintf(buf, sizeof buf, "%.*e", significant - 1, v);
  std::string s(buf);
  std::size_t e = s.find('e');
  d.digits = s.substr(0, 1) + s.substr(2, e - 2);
  d.exp10 = std::atoi(s.c_str() + e + 1);
  return d;
}

Decimal ExactDecimal(const Real6& x) {
  double v = std::fabs(x.ToDouble());
  if (v == 0) return Decimal{"0", 0};
  Decimal d = DecimalDigits(v, 31);
  const char twelfth = d.digits[std::size_t(kRealDigits)];
  const std::string rest = d.digits.substr(std::size_t(kRealDigits) + 1);
  if ((twelfth == '5' && rest.find_first_not_of('0') == std::string::npos) ||
      (twelfth == '4' && rest.find_first_not_of('9') == std::string::npos))
    d = DecimalDigits(v, 141);
  return d;
}

// The first 11 significant digits of |x| rounded half away from zero, worked out exactly in
// integers: |x| = m * 2^-k (m below 2^53), times 10^p brought between 10^10 and 10^11. Only
// for values where that fits 128 bits (about 1e-12 to 9e15); false for the others.
bool ElevenDigitsInIntegers(const Real6& x, Decimal& d) {
  const double v = std::fabs(x.ToDouble());
  if (!(v >= 1e-12 && v < 9e15)) return false;
  uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const uint64_t m = (bits & ((uint64_t{1} << 52) - 1)) | (uint64_t{1} << 52);
  const int k = 1075 - static_cast<int>(bits >> 52);  // v = m * 2^-k
  if (k < 1 || k > 120) return false;
  using U128 = unsigned __int128;
  constexpr uint64_t kLow = 10000000000ull, kHigh = 100000000000ull;  // 10^10, 10^11
  int p = 10 - static_cast<int>(std::floor(std::log10(v)));
  for (int tries = 0; tries < 3; ++tries) {
    if (p < 0 || p > 22) return false;
    U128 scale = 1;
    for (int i = 0; i < p; ++i) scale *= 10;
    const U128 product = U128{m} * scale;
    const U128 n = product >> k;
    if (n >= kHigh) {
      --p;
      continue;
    }
    if (n < kLow) {
      ++p;
      continue;
    }
    const U128 rest = product & ((U128{1} << k) - 1);
    uint64_t digits = static_cast<uint64_t>(n) + (rest >= (U128{1} << (k - 1)) ? 1 : 0);
    d.exp10 = 10 - p;
    if (digits == kHigh) {
      digits = kLow;
      ++d.exp10;
    }
    char text[12];
    for (int i = 10; i >= 0; --i, digits /= 10) text[i] = static_cast<char>('0' + digits % 10);
    d.digits.assign(text, 11);
    return true;
  }
  return false;
}

// Keeps the first keep digits, rounding half away from zero; keep 0 may round up to one
// unit of the next place. A value rounded away entirely becomes "0".
void RoundDigits(Decimal& d, int keep) {
  if (keep >= static_cast<int>(d.digits.size())) return;
  if (keep < 0) {
    d = Decimal{"0", 0};
    return;
  }
  bool up = d.digits[std::size_t(keep)] >= '5';
  d.digits.resize(std::size_t(keep));
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[std::size_t(i)] == '9') d.digits[std::size_t(i--)] = '0';
    if (i >= 0) {
      ++d.digits[std::size_t(i)];
    } else {
      d.digits.insert(d.digits.begin(), '1');
      ++d.exp10;
    }
  }
  if (d.digits.empty()) d = Decimal{"0", 0};
}

// Digit of the place 10^place.
// |x| to the run time's 11 significant digits.
Decimal RealDigits(const Real6& x) {
  Decimal d;
  if (ElevenDigitsInIntegers(x, d)) return d;
  d = ExactDecimal(x);
  RoundDigits(d, kRealDigits);
  return d;
}

char DigitAt(const Decimal& d, int place) {
  int i = d.exp10 - place;
  return i >= 0 && i < static_cast<int>(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
}

bool AllZero(const Decimal& d) {
  return d.digits.find_first_not_of('0') == std::string::npos;
}

std::string FitWidth(std::string s, int width) {
  if (width > static_cast<int>(s.size())) s.insert(0, std::size_t(width) - s.size(), ' ');
  return s;
}

}  // namespace

std::string IntegerText(int64_t value, int width) {
  return FitWidth(std::to_string(value), width);
}

std::string RealStr(const Real6& x, int width, int decimals) {
  if (decimals < 0) return RealStr(x, width);
  Decimal d = RealDigits(x);
  if (!AllZero(d)) RoundDigits(d, d.exp10 + 1 + decimals);
  std::string s = x.IsNegative() ? "-" : "";
  if (AllZero(d) || d.exp10 < 0) {
    s += '0';
  } else {
    for (int p = d.exp10; p >= 0; --p) s += DigitAt(d, p);
  }
  if (decimals > 0) {
    s += '.';
    for (int p = -1; p >= -decimals; --p) s += AllZero(d) ? '0' : DigitAt(d, p);
  }
  return FitWidth(s, width);
}

std::string RealStr(const Real6& x, int width) {
  int decimals = width - 7;
  if (decimals < 1) decimals = 1;
  if (decimals > kRealDigits - 1) decimals = kRealDigits - 1;
  Decimal d = RealDigits(x);
  RoundDigits(d, decimals + 1);
  bool zero = AllZero(d);
  int exp10 = zero ? 0 : d.exp10;
  std::string s = x.IsNegative() ? "-" : " ";
  s += zero ? '0' : d.digits[0];
  s += '.';
  for (int i = 1; i <= decimals; ++i)
    s += !zero && i < static_cast<int>(d.digits.size()) ? d.digits[std::size_t(i)] : '0';
  s += 'E';
  s += exp10 < 0 ? '-' : '+';
  int a = exp10 < 0 ? -exp10 : exp10;
  if (a < 10) s += '0';
  s += std::to_string(a);
  return FitWidth(s, width);
}

namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads an integer of the range lo..hi; hexadecimal takes the unsigned range of bits bits
// and reads it as a two's complement number of that width when lo is negative.
int64_t ValInteger(std::string_view text, int64_t lo, int64_t hi, int bits, int& code) {
  std::size_t i = 0, n = text.size();
  while (i < n && text[i] == ' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < n && text[i] == '$';
  if (hex) ++i;
  if (i >= n || (hex ? HexDigit(text[i]) < 0 : !(text[i] >= '0' && text[i] <= '9'))) {
    code = static_cast<int>(i) + 1;
    return 0;
  }
  uint64_t limit = hex        ? (uint64_t(1) << bits) - 1
                   : negative ? static_cast<uint64_t>(-lo)
                              : static_cast<uint64_t>(hi);
  uint64_t v = 0;
  for (; i < n; ++i) {
    int digit = hex ? HexDigit(text[i]) : (text[i] >= '0' && text[i] <= '9' ? text[i] - '0' : -1);
    if (digit < 0 || v * (hex ? 16 : 10) + uint64_t(digit) > limit) {
      code = static_cast<int>(i) + 1;
      return 0;
    }
    v = v * (hex ? 16 : 10) + uint64_t(digit);
  }
  int64_t r = static_cast<int64_t>(v);
  if (hex && lo < 0 && v > static_cast<uint64_t>(hi)) r -= int64_t(1) << bits;
  code = 0;
  return negative ? -r : r;
}

}  // namespace

void Val(std::string_view text, int16_t& value, int& code) {
  value = static_cast<int16_t>(ValInteger(text, -32768, 32767, 16, code));
}
void Val(std::string_view text, int32_t& value, int& code) {
  value = static_cast<int32_t>(ValInteger(text, -2147483648LL, 2147483647LL, 32, code));
}
void Val(std::string_view text, uint8_t& value, int& code) {
  value = static_cast<uint8_t>(ValInteger(text, 0, 255, 8, code));
}
void Val(std::string_view text, uint16_t& value, int& code) {
  value = static_cast<uint16_t>(ValInteger(text, 0, 65535, 16, code));
}

void Val(std::string_view text, Real6& value, int& code) {
  value = Real6();
  std::size_t i = 0, n = text.size();
  auto digit = [&](std::size_t k) { return k < n && text[k] >= '0' && text[k] <= '9'; };
  while (i < n && text[i] == ' ') ++i;
  std::size_t start = i;
  if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
  bool any = false;
  while (digit(i)) ++i, any = true;
  if (i < n && text[i] == '.') {
    ++i;
    while (digit(i)) ++i, any = true;
  }
  if (!any) {
    code = static_cast<int>(i) + 1;
    return;
  }
  if (i < n && (text[i] == 'E' || text[i] == 'e')) {
    ++i;
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    if (!digit(i)) {
      code = static_cast<int>(i) + 1;
      return;
    }
    while (digit(i)) ++i;
  }
  if (i < n) {
    code = static_cast<int>(i) + 1;
    return;
  }
  // Read towards zero, then mark an inexact reading in the lowest bit ("round to odd"), so
  // that rounding the 53 bits to the Real's 40 gives the once-rounded value of the text.
  std::string number(text.substr(start, i - start));
  int mode = std::fegetround();
  std::fesetround(FE_TOWARDZERO);
  std::feclearexcept(FE_INEXACT);
  errno = 0;
  double v = std::strtod(number.c_str(), nullptr);
  bool inexact = std::fetestexcept(FE_INEXACT) != 0;
  std::fesetround(mode);
  if (inexact && v != 0) {
    int ex = 0;
    double fr = std::frexp(std::fabs(v), &ex);
    uint64_t mant = static_cast<uint64_t>(std::ldexp(fr, 53));
    if ((mant & 1) == 0) v = std::nextafter(v, v < 0 ? -INFINITY : INFINITY);
  }
  // Half a unit above the largest Real and beyond rounds out of the range.
  double limit = std::ldexp(2.0 - std::ldexp(1.0, -40), 127);
  if (std::fabs(v) >= limit) {
    code = static_cast<int>(n);
    return;
  }
  value = Real6(v);
  code = 0;
}

}  // namespace platform
