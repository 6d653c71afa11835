/*
 * Text routines on plain byte strings that turn positions counted from 1 into offsets from 0.
 * Positions and counts out of range are clamped or ignored rather than reported, and nothing is
 * kept between calls. The whole-text case functions apply the single-character ones byte by byte,
 * so they change ASCII letters only.
 */
#include "platform/pascal/pstring.h"

#include <ostream>

namespace platform {

void PrintTextTo(std::string_view text, std::ostream* os) {
  *os << '"' << text << '"';
}

std::string Copy(std::string_view s, int index, int count) {
  // An index below 1 moves to 1 without shortening count: Copy("abc", -1, 2) gives "ab".
  if (index < 1) index = 1;
  int len = static_cast<int>(s.size());
  if (index > len || count <= 0) return {};
  // Compared with what remains, since index + count could overflow for a huge count; "hello" from
  // 4 leaves 5 - 4 + 1 = 2.
  if (count > len - index + 1) count = len - index + 1;
  return std::string(s.substr(std::size_t(index - 1), std::size_t(count)));
}

int Pos(std::string_view sub, std::string_view s) {
  // find would report an empty sub at offset 0, which would come out as position 1.
  if (sub.empty()) return 0;
  std::size_t at = s.find(sub);
  return at == std::string_view::npos ? 0 : static_cast<int>(at) + 1;
}

void Delete(std::string& s, int index, int count) {
  int len = static_cast<int>(s.size());
  // Unlike in Copy, an index below 1 leaves s unchanged.
  if (index < 1 || index > len || count <= 0) return;
  if (count > len - index + 1) count = len - index + 1;
  s.erase(std::size_t(index - 1), std::size_t(count));
}

void Insert(std::string_view sub, std::string& s, int index) {
  if (index < 1) index = 1;
  std::size_t at = std::size_t(index - 1);
  // std::string::insert throws when the offset lies past the end.
  if (at > s.size()) at = s.size();
  s.insert(at, sub);
}

char UpCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char LoCase(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

char UpCaseCp437(char c) {
  switch (static_cast<unsigned char>(c)) {
    case 0x87:
      return '\x80';  // ç
    case 0x81:
      return '\x9A';  // ü
    case 0x82:
      return '\x90';  // é
    case 0x84:
      return '\x8E';  // ä
    case 0x86:
      return '\x8F';  // å
    case 0x91:
      return '\x92';  // æ
    case 0x94:
      return '\x99';  // ö
    case 0xA4:
      return '\xA5';  // ñ
    default:
      return UpCase(c);
  }
}

std::string StrUpCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpCase(c);
  return r;
}

std::string StrLoCase(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = LoCase(c);
  return r;
}

namespace {
bool IsBlank(char c) {
  // Where char is signed, bytes from 0x80 up would be negative and count as blanks without the
  // cast.
  return static_cast<unsigned char>(c) <= ' ';
}
}  // namespace

std::string TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && IsBlank(s[i])) ++i;
  return std::string(s.substr(i));
}

std::string TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && IsBlank(s[n - 1])) --n;
  return std::string(s.substr(0, n));
}

std::string Trim(std::string_view s) {
  return TrimLeft(TrimRight(s));
}

std::string PadRight(std::string_view s, int width, char fill) {
  std::string r(s);
  if (static_cast<int>(r.size()) < width) r.append(std::size_t(width) - r.size(), fill);
  return r;
}

std::string PadLeft(std::string_view s, int width, char fill) {
  // Returning here keeps the unsigned subtraction below from wrapping.
  if (static_cast<int>(s.size()) >= width) return std::string(s);
  return std::string(std::size_t(width) - s.size(), fill).append(s);
}

std::string Replicate(char c, int count) {
  return count > 0 ? std::string(std::size_t(count), c) : "";
}

}  // namespace platform
