// Numbers as the programs write them: an integer right-aligned in w columns, a Real in w
// columns with d decimals (Write(x:w:d)) or in scientific form (Write(x:w), 17 columns when no
// width is given), fields growing when the number is longer; Str into a text, and Val back.
// Reals are shown from their exact value taken to 11 significant digits first, then rounded
// half away from zero to the digits asked for.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/pascal/le_int.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace platform {

// Width of Write(x) for a Real with no width: " 1.0000000000E+00".
inline constexpr int kDefaultRealWidth = 17;

// Write(v:width), for integers of every size (a Real goes through RealStr).
std::string IntegerText(int64_t value, int width);
template <class I>
requires std::is_integral_v<I> std::string IntStr(I value, int width = 0) {
  return IntegerText(static_cast<int64_t>(value), width);
}
// Write(x:width:decimals): fixed notation; decimals 0 gives no point.
std::string RealStr(const Real6& x, int width, int decimals);
// Write(x:width) and Write(x): scientific notation with as many decimals as the width leaves
// (1 to 10): " 1.2345E+02", "-1.2E-03".
std::string RealStr(const Real6& x, int width = kDefaultRealWidth);

// Str(v:width, s), Str(x:width:decimals, s), Str(x:width, s) and Str(x, s), into a
// std::string or a String[N] (cut to N). Integers of every size; a Real6 for reals.
// A table entry of a packed record formats as its value.
template <class I>
std::string IntStr(const LeInt<I>& value, int width = 0) {
  return IntStr(static_cast<I>(value), width);
}

template <class I, class Text>
requires std::is_integral_v<I>
void Str(I value, int width, Text& s) {
  s = IntStr(value, width);
}
template <class I, class Text>
requires std::is_integral_v<I>
void Str(I value, Text& s) {
  s = IntStr(value, 0);
}
template <class Text>
void Str(const Real6& x, int width, int decimals, Text& s) {
  s = RealStr(x, width, decimals);
}
template <class Text>
void Str(const Real6& x, int width, Text& s) {
  s = RealStr(x, width);
}
template <class Text>
void Str(const Real6& x, Text& s) {
  s = RealStr(x);
}

// Val(text, v, code): code 0 when the whole text is a number, else the 1-based position of
// the first character that does not fit (leading blanks are skipped, trailing ones are not;
// an empty text or a missing digit gives the position where the digit was wanted, a value
// outside the range the position of the digit that leaves it). Integers take an optional
// sign and decimal digits, or $ and hexadecimal digits. On an error v is 0.
void Val(std::string_view text, int16_t& value, int& code);
void Val(std::string_view text, int32_t& value, int& code);
void Val(std::string_view text, uint8_t& value, int& code);
void Val(std::string_view text, uint16_t& value, int& code);
// Reals: [sign] digits [. digits] [E [sign] digits], a point with digits on either side;
// rounded once to the nearest Real. A value beyond the largest Real gives the position of its
// last character.
void Val(std::string_view text, Real6& value, int& code);

}  // namespace platform
