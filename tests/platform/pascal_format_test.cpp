// Numbers written and read back as the programs' run time does it: Write(v:w), Write(x:w:d),
// Write(x:w), Str and Val.
#include <gtest/gtest.h>

#include <array>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "platform/pascal/format.h"

namespace {

using namespace platform;

TEST(Format, IntegersRightAlignedAndGrowing) {
  EXPECT_EQ(IntStr(42, 5), "   42");
  EXPECT_EQ(IntStr(-123, 2), "-123");
  EXPECT_EQ(IntStr(0), "0");
  EXPECT_EQ(IntStr(-2147483647 - 1, 12), " -2147483648");
  std::string s;
  Str(7, 3, s);
  EXPECT_EQ(s, "  7");
  PString<4> p;
  Str(123456, p);
  EXPECT_EQ(p, "1234");  // cut to the String's size
}

TEST(Format, RealsWithDecimals) {
  struct Case {
    double x;
    int w, d;
    const char* text;
  };
  const Case cases[] = {
      {3.14159, 7, 2, "   3.14"},
      {2.5, 0, 0, "3"},  // halves away from zero, no point
      {-2.5, 0, 0, "-3"},
      {0.4, 3, 0, "  0"},
      {0.125, 0, 2, "0.13"},  // an exact half in decimal
      {-0.125, 0, 2, "-0.13"},
      // 2.675 is held as 2.67499999999927...: taken to 11 digits (2.6750000000) first, it
      // shows as 2.68, as the operator typed it.
      {2.675, 0, 2, "2.68"},
      {9.996, 0, 2, "10.00"},
      {99.996, 6, 2, "100.00"},
      {1234.5, 3, 1, "1234.5"},  // wider than its field
      {24.0, 6, 4, "24.0000"},
      {0.2, 0, 15, "0.200000000000000"},  // digits beyond the 11th are 0
      {1234567.891234, 0, 6, "1234567.891200"},
      {0.0, 6, 3, " 0.000"},
      {-0.001, 0, 2, "-0.00"},  // the sign of the value stays
      {0.004, 0, 2, "0.00"},
      {0.005, 0, 2, "0.01"},
      {0.0005, 0, 3, "0.001"},
      {1e-30, 0, 2, "0.00"},
      {123456789012.0, 0, 0, "123456789010"},    // 11 significant digits
      {100000000005.0, 0, 0, "100000000010"},    // the twelfth digit an exact half
      {100000000004.875, 0, 0, "100000000000"},  // just below it
      {-7.0, 6, 1, "  -7.0"},
  };
  for (const Case& c : cases) EXPECT_EQ(RealStr(Real6(c.x), c.w, c.d), c.text) << c.x;
  std::string s;
  Str(Real6(1.5), 5, 2, s);
  EXPECT_EQ(s, " 1.50");
}

TEST(Format, RealsInScientificForm) {
  EXPECT_EQ(RealStr(Real6(1.0)), " 1.0000000000E+00");
  EXPECT_EQ(RealStr(Real6(-1.5)), "-1.5000000000E+00");
  EXPECT_EQ(RealStr(Real6(0)), " 0.0000000000E+00");
  EXPECT_EQ(RealStr(Real6(0.2)), " 2.0000000000E-01");
  EXPECT_EQ(RealStr(Real6::Max()), " 1.7014118346E+38");
  EXPECT_EQ(RealStr(Real6::MinNormal()), " 2.9387358771E-39");
  EXPECT_EQ(RealStr(Real6(123.456), 10), " 1.235E+02");
  EXPECT_EQ(RealStr(Real6(-123.456), 10), "-1.235E+02");
  EXPECT_EQ(RealStr(Real6(1e-5), 8), " 1.0E-05");
  EXPECT_EQ(RealStr(Real6(1e-5), 3), " 1.0E-05");  // at least one decimal
  EXPECT_EQ(RealStr(Real6(9.99999), 8), " 1.0E+01");
  EXPECT_EQ(RealStr(Real6(1.0), 20), "    1.0000000000E+00");
  std::string s;
  Str(Real6(2), 9, s);
  EXPECT_EQ(s, " 2.00E+00");
  Real6 x = -0.5;
  Str(x, s);
  EXPECT_EQ(s, "-5.0000000000E-01");
  PString<8> p;
  Str(x, p);
  EXPECT_EQ(p, "-5.00000");
}

// A Real's 11 significant digits in scientific form, from the exact decimal expansion the C
// library prints of its double, rounded half away from zero.
std::string ElevenDigitsOf(double v) {
  char exact[200];
  std::snprintf(exact, sizeof exact, "%.150e", std::fabs(v));
  const std::string digits = std::string(1, exact[0]) + std::string(exact + 2, 150);
  int exp10 = std::atoi(std::strchr(exact, 'e') + 1);
  uint64_t n = std::stoull(digits.substr(0, 11)) + (digits[11] >= '5' ? 1 : 0);
  if (n == 100000000000ull) {
    n /= 10;
    ++exp10;
  }
  const std::string d = std::to_string(n);
  char text[40];
  std::snprintf(text, sizeof text, "%c%c.%sE%c%02d", v < 0 ? '-' : ' ', d[0], d.c_str() + 1,
                exp10 < 0 ? '-' : '+', std::abs(exp10));
  return text;
}

// Width 17 shows all 11 digits. Random Reals over the whole range, halves and near-halves at
// the twelfth digit, and values that round up to the next power of ten.
TEST(Format, ElevenDigitsOfAnyReal) {
  std::mt19937_64 random(23);
  std::vector<double> values = {12345678901.5,
                                12345678901.484375,
                                99999999999.5,
                                9999999999.95,
                                std::ldexp(1.0, -16),
                                std::ldexp(3.0, -17),
                                0.5,
                                1e-12,
                                9e15};
  for (int i = 0; i < 20000; ++i) {
    const double mantissa = 1 + double(random() >> 11) / double(uint64_t{1} << 53);
    const int exp2 = int(random() % 250) - 125;
    values.push_back((random() & 1 ? -1 : 1) * std::ldexp(mantissa, exp2));
    const double eleven = double(10000000000ull + random() % 90000000000ull);
    values.push_back(eleven + 0.5);  // a half at the twelfth digit
    values.push_back(std::ldexp(eleven + 0.5, -int(random() % 40)));
  }
  for (double v : values) {
    const Real6 x(v);
    EXPECT_EQ(RealStr(x, 17), ElevenDigitsOf(x.ToDouble())) << v;
  }
}

TEST(Format, ValIntegers) {
  struct Case {
    const char* text;
    int32_t value;
    int code;
  };
  const Case cases[] = {
      {"123", 123, 0},
      {"  -45", -45, 0},
      {"+7", 7, 0},
      {"12a", 0, 3},
      {"", 0, 1},
      {"   ", 0, 4},
      {"12 ", 0, 3},
      {"-", 0, 2},
      {" 1 2", 0, 3},
      {"$FF", 255, 0},
      {"$1G", 0, 3},
      {"$", 0, 2},
      {"2147483647", 2147483647, 0},
      {"-2147483648", -2147483647 - 1, 0},
      {"2147483648", 0, 10},
      {"$FFFFFFFF", -1, 0},
      {"\t1", 0, 1},
  };
  for (const Case& c : cases) {
    int32_t v = 99;
    int code = -1;
    Val(c.text, v, code);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(v, c.value) << c.text;
  }
  int16_t i = 0;
  int code = -1;
  Val("32767", i, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(i, 32767);
  Val("-32768", i, code);
  EXPECT_EQ(i, -32768);
  Val("32768", i, code);
  EXPECT_EQ(code, 5);
  Val("$FFFF", i, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(i, -1);
  uint8_t b = 0;
  Val("255", b, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(b, 255);
  Val("256", b, code);
  EXPECT_EQ(code, 3);
  Val("-1", b, code);
  EXPECT_EQ(code, 2);
}

TEST(Format, ValReals) {
  struct Case {
    const char* text;
    double value;
    int code;
  };
  const Case cases[] = {
      {"3.25", 3.25, 0}, {" 1e3", 1000, 0}, {"1.5E-2", 0.015, 0}, {"-0.2", -0.2, 0},
      {"+2.", 2, 0},     {".5", 0.5, 0},    {"1.2.3", 0, 4},      {"abc", 0, 1},
      {"", 0, 1},        {".", 0, 2},       {"1e", 0, 3},         {"1e+", 0, 4},
      {"2 ", 0, 2},      {"1e39", 0, 4},    {"-1e39", 0, 5},      {"1e-45", 0, 0},
      {"  7x", 0, 4},
  };
  for (const Case& c : cases) {
    Real6 v = 99;
    int code = -1;
    Val(c.text, v, code);
    EXPECT_EQ(code, c.code) << c.text;
    EXPECT_EQ(v, Real6(c.value)) << c.text;
  }
}

TEST(Format, ValRealRoundsTheTextOnce) {
  using Bytes6 = std::array<uint8_t, 6>;
  Real6 v;
  int code = -1;
  // 1 + 2^-40 + 2^-60: a little above half a unit over 1, so 1 + 1 unit; through the nearest
  // double (which is the tie 1 + 2^-40) it would come out as 1.
  Val("1.000000000000909495569134666226318586268462240695953369140625", v, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(v.Bytes(), (Bytes6{0x81, 1, 0, 0, 0, 0}));
  // 1 + 2^-39 + 2^-40 - 2^-60: a little below the tie above 1 + 1 unit, so 1 + 1 unit; through
  // the double it would round to the even 1 + 2 units.
  Val("1.000000000002728483237957046725341569981537759304046630859375", v, code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(v.Bytes(), (Bytes6{0x81, 1, 0, 0, 0, 0}));
  Val("0.2", v, code);
  EXPECT_EQ(v.Bytes(), (Bytes6{0x7E, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}));
  EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

}  // namespace
