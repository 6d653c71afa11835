// Length-prefixed text String[N]: one length byte and N character bytes, in memory and in the
// records on disk. Texts longer than N are cut to N; characters are code page 437 bytes, and
// positions count from 1. Free helpers work on any text (std::string, string_view, PString).
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iosfwd>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/pascal/runtime.h"

namespace platform {

template <int N>
struct PString {
  static_assert(N >= 1 && N <= 255, "String[N] holds 1 to 255 characters");

  uint8_t length = 0;
  char chars[N] = {};

  PString() = default;
  PString(std::string_view text) { Assign(text); }
  PString(const char* text) { Assign(std::string_view(text)); }
  PString(const std::string& text) { Assign(std::string_view(text)); }
  template <int M>
  requires(M != N) PString(const PString<M>& other) { Assign(other.view()); }

  // Same N copies all N+1 bytes, as a record copy does. From a text or a String of another
  // size only the length byte and the new characters change; the bytes past them stay.
  PString(const PString&) = default;
  PString& operator=(const PString&) = default;
  PString& operator=(std::string_view text) { return Assign(text); }
  PString& operator=(const char* text) { return Assign(std::string_view(text)); }
  PString& operator=(const std::string& text) { return Assign(std::string_view(text)); }
  template <int M>
  requires(M != N) PString& operator=(const PString<M>& other) { return Assign(other.view()); }

  PString& Assign(std::string_view text) {
    std::size_t n = text.size() < std::size_t(N) ? text.size() : std::size_t(N);
    if (n) std::memmove(chars, text.data(), n);
    length = static_cast<uint8_t>(n);
    return *this;
  }

  static constexpr int MaxLength() { return N; }
  // A length byte above N (a damaged record) reads as N.
  int Length() const { return length <= N ? length : N; }
  bool Empty() const { return Length() == 0; }

  // Characters 1..N; positions past the length reach the kept bytes, as in the record.
  // Position 0 is the length byte, as in Pascal; outside 0..N run-time error 201.
  char& operator[](int i) { return i == 0 ? reinterpret_cast<char&>(length) : chars[Index(i)]; }
  char operator[](int i) const { return i == 0 ? static_cast<char>(length) : chars[Index(i)]; }

  std::string_view view() const { return std::string_view(chars, std::size_t(Length())); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const { return view(); }

  // Sets the length byte, as Pascal code does with s[0] := Chr(n) (cut to N).
  void SetLength(int n) { length = static_cast<uint8_t>(n < 0 ? 0 : n > N ? N : n); }

  PString& operator+=(std::string_view text) {
    std::string s = str();
    s.append(text);
    return Assign(s);
  }
  PString& operator+=(char c) { return *this += std::string_view(&c, 1); }

 private:
  static int Index(int i);
};

template <int N>
int PString<N>::Index(int i) {
  if (i < 1 || i > N) RunError(kRangeCheckError);
  return i - 1;
}

template <int N, int M>
bool operator==(const PString<N>& a, const PString<M>& b) {
  return a.view() == b.view();
}
template <int N>
bool operator==(const PString<N>& a, std::string_view b) {
  return a.view() == b;
}
template <int N>
bool operator==(const PString<N>& a, const char* b) {
  return a.view() == std::string_view(b);
}
// Texts order byte by byte as unsigned characters; a text is less than its continuations.
template <int N, int M>
std::strong_ordering operator<=>(const PString<N>& a, const PString<M>& b) {
  return a.view() <=> b.view();
}
template <int N>
std::strong_ordering operator<=>(const PString<N>& a, std::string_view b) {
  return a.view() <=> b;
}
template <int N>
std::strong_ordering operator<=>(const PString<N>& a, const char* b) {
  return a.view() <=> std::string_view(b);
}

template <int N, int M>
std::string operator+(const PString<N>& a, const PString<M>& b) {
  return a.str().append(b.view());
}
template <int N>
std::string operator+(const PString<N>& a, std::string_view b) {
  return a.str().append(b);
}
template <int N>
std::string operator+(const PString<N>& a, const char* b) {
  return a.str().append(b);
}
template <int N>
std::string operator+(const PString<N>& a, char b) {
  return a.str() + b;
}
template <int N>
std::string operator+(std::string_view a, const PString<N>& b) {
  return std::string(a).append(b.view());
}
template <int N>
std::string operator+(const char* a, const PString<N>& b) {
  return std::string(a).append(b.view());
}
template <int N>
std::string operator+(const std::string& a, const PString<N>& b) {
  return std::string(a).append(b.view());
}
template <int N>
std::string operator+(char a, const PString<N>& b) {
  return std::string(1, a).append(b.view());
}

// Test output: the text in quotes.
void PrintTextTo(std::string_view text, std::ostream* os);
template <int N>
void PrintTo(const PString<N>& s, std::ostream* os) {
  PrintTextTo(s.view(), os);
}

inline int Length(std::string_view s) {
  return static_cast<int>(s.size());
}

// Characters index..index+count-1 of s; nothing when index lies past the end.
std::string Copy(std::string_view s, int index, int count);
// Position of the first sub in s, 0 when it is not there (or sub is empty).
int Pos(std::string_view sub, std::string_view s);
// Removes count characters from index on.
void Delete(std::string& s, int index, int count);
// Puts sub into s before position index (at the end when index lies past it).
void Insert(std::string_view sub, std::string& s, int index);
template <int N>
void Delete(PString<N>& s, int index, int count) {
  std::string t = s.str();
  Delete(t, index, count);
  s = t;
}
template <int N>
void Insert(std::string_view sub, PString<N>& s, int index) {
  std::string t = s.str();
  Insert(sub, t, index);
  s = t;  // cut to N as the run time does
}

// a..z to A..Z; every other byte as it is.
char UpCase(char c);
// Also the accented small letters of code page 437 that have a capital there
// (ç ü é ä å æ ö ñ).
char UpCaseCp437(char c);
char LoCase(char c);
std::string StrUpCase(std::string_view s);
std::string StrLoCase(std::string_view s);

// Blanks (and control characters) off both ends, the start or the end.
std::string Trim(std::string_view s);
std::string TrimLeft(std::string_view s);
std::string TrimRight(std::string_view s);
// s filled with blanks (or fill) to width on the right / the left; longer texts stay whole.
std::string PadRight(std::string_view s, int width, char fill = ' ');
std::string PadLeft(std::string_view s, int width, char fill = ' ');
// count times c.
std::string Replicate(char c, int count);

}  // namespace platform
