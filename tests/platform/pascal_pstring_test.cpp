// String[N]: its bytes in records, assignment that keeps the bytes past the length, the
// text routines.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>

#include "platform/pascal/pstring.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using PStringTest = testsupport::PcTest;

// Copies the object's memory as it stands, so the tests see the length byte and the leftover bytes
// past the text, which comparing Strings would hide.
template <class T>
std::string RawBytes(const T& x) {
  return std::string(reinterpret_cast<const char*>(&x), sizeof x);
}

#pragma pack(push, 1)
// One flag byte, five for the String (length and 4 characters) and two for the number: 1 + 5 + 2 =
// 8, with the number at offset 6.
struct NameRecord {
  uint8_t flag;
  PString<4> name;
  uint16_t number;
};
#pragma pack(pop)
static_assert(sizeof(NameRecord) == 8);
static_assert(offsetof(NameRecord, name) == 1);
static_assert(offsetof(NameRecord, number) == 6);

TEST(PStringLayout, LengthByteThenCharacters) {
  static_assert(sizeof(PString<20>) == 21 && alignof(PString<20>) == 1);
  static_assert(std::is_trivially_copyable_v<PString<20>>);
  EXPECT_EQ(RawBytes(PString<5>()), std::string(6, '\0'));
  NameRecord r{};
  r.flag = 1;
  r.name = "Ab";
  r.number = 0x0302;
  // The literal is split because A and b are hex digits and would be read into the \x02 escape;
  // the size 8 is given because the text holds zero bytes. The number 0302h lies low byte first.
  EXPECT_EQ(RawBytes(r), std::string("\x01\x02"
                                     "Ab\0\0\x02\x03",
                                     8));
  // A record read from disk as raw bytes.
  NameRecord back;
  std::memcpy(&back, "\x00\x04WXYZ\x10\x00", 8);
  EXPECT_EQ(back.name, "WXYZ");
  EXPECT_EQ(back.name.str(), "WXYZ");
  EXPECT_EQ(back.number, 0x10);
}

TEST(PStringLayout, ShorterTextKeepsTheBytesPastIt) {
  PString<5> s = "Hello";
  s = "Hi";
  // Only the length, H and i are written; "llo" is left from "Hello".
  EXPECT_EQ(RawBytes(s), std::string("\x02"
                                     "Hillo",
                                     6));
  EXPECT_EQ(s.Length(), 2);
  EXPECT_EQ(s, "Hi");
  s = std::string("abcdefgh");  // cut to 5
  EXPECT_EQ(RawBytes(s), std::string("\x05"
                                     "abcde",
                                     6));
  PString<3> t = s;  // another size: cut, and only length and characters written
  EXPECT_EQ(t, "abc");
  PString<10> u = "0123456789";
  u = t;
  // Three characters replace "012", and "3456789" stays behind them.
  EXPECT_EQ(RawBytes(u), std::string("\x03"
                                     "abc3456789",
                                     11));
  // A length above the declared size is cut to it, here 9 to 5.
  s.SetLength(9);
  EXPECT_EQ(s.Length(), 5);
  // A damaged length byte reads as the declared size.
  PString<2> d;
  std::memcpy(&d, "\x09xy", 3);
  EXPECT_EQ(d.view(), "xy");
}

TEST(PStringCompare, ByContentAcrossSizes) {
  EXPECT_EQ(PString<3>("abc"), PString<10>("abc"));
  EXPECT_NE(PString<3>("abc"), PString<10>("abcd"));
  EXPECT_LT(PString<5>("ab"), PString<5>("abc"));
  EXPECT_LT(PString<5>("abc"), "b");
  EXPECT_GT(PString<5>("\x80"), "z");  // bytes compare unsigned, as code page 437 letters
  EXPECT_TRUE("Hi" == PString<5>("Hi"));
  // The sum is not bound by the size of its operands: six characters come out of two String[5].
  EXPECT_EQ(PString<5>("ab") + PString<5>("cd") + "e" + 'f', "abcdef");
  EXPECT_EQ("x" + PString<5>("y") + std::string("z"), "xyz");
  EXPECT_TRUE(PString<5>("ab") == std::string("ab"));
  EXPECT_TRUE(std::string("ab") != PString<5>("abc"));
  EXPECT_EQ(::testing::PrintToString(PString<5>("ab")), "\"ab\"");
  PString<4> s = "ab";
  // Appending cuts at the declared size: 2 + 4 characters leave 4.
  s += "cdef";
  EXPECT_EQ(s, "abcd");
}

TEST_F(PStringTest, CharactersFromOneLengthByteAtZero) {
  PString<5> s = "Hi";
  EXPECT_EQ(s[1], 'H');
  s[2] = 'o';
  EXPECT_EQ(s, "Ho");
  s[5] = 'z';  // past the length but inside the String: kept byte
  EXPECT_EQ(s.chars[4], 'z');
  EXPECT_EQ(s[0], '\x02');  // the length byte
  EXPECT_EQ(RunUntilHalt([&] { s[-1] = 'x'; }), kRangeCheckError);
  // Reading is checked like writing; the valid indexes are 0..5.
  EXPECT_EQ(RunUntilHalt([&] { (void)s[6]; }), kRangeCheckError);
  EXPECT_EQ(RawBytes(s), std::string("\x02Ho\0\0z", 6));
  // Writing index 0 sets the length, so the two zero bytes and the kept z become part of the text.
  s[0] = '\x05';
  EXPECT_EQ(s, std::string_view("Ho\0\0z", 5));
}

TEST(PStringRoutines, CopyPosDeleteInsert) {
  EXPECT_EQ(Copy("Config.dat", 1, 6), "Config");
  EXPECT_EQ(Copy("Config.dat", 8, 10), "dat");
  EXPECT_EQ(Copy("Config.dat", 11, 1), "");
  // A start of 0 counts as 1.
  EXPECT_EQ(Copy("Config.dat", 0, 2), "Co");
  EXPECT_EQ(Copy("abc", 2, -1), "");
  EXPECT_EQ(Pos(".dat", "Config.dat"), 7);
  EXPECT_EQ(Pos("x", "Config.dat"), 0);
  EXPECT_EQ(Pos("", "abc"), 0);
  std::string s = "Formda12.dat";
  Delete(s, 7, 2);
  EXPECT_EQ(s, "Formda.dat");
  Delete(s, 20, 2);
  // Unlike Copy, Delete does nothing when the start is 0.
  Delete(s, 0, 2);
  EXPECT_EQ(s, "Formda.dat");
  Delete(s, 7, 99);
  EXPECT_EQ(s, "Formda");
  Insert("3", s, 7);
  Insert("x", s, 0);
  EXPECT_EQ(s, "xFormda3");
  // A position past the end appends.
  Insert("!", s, 50);
  EXPECT_EQ(s, "xFormda3!");
  PString<6> p = "abcdef";
  // "abXYcdef" would need 8 characters, so the tail is cut to fit 6.
  Insert("XY", p, 3);
  EXPECT_EQ(p, "abXYcd");
  Delete(p, 1, 2);
  EXPECT_EQ(p, "XYcd");
}

TEST(PStringRoutines, CaseTrimAndPad) {
  EXPECT_EQ(StrUpCase("Se\xA4"
                      "al 1a"),
            "SE\xA4"
            "AL 1A");  // ñ (A4h) left alone
  // This one also maps code page 437 letters, which StrUpCase leaves as they are.
  EXPECT_EQ(UpCaseCp437('\xA4'), '\xA5');
  EXPECT_EQ(UpCaseCp437('\x81'), '\x9A');
  EXPECT_EQ(UpCaseCp437('q'), 'Q');
  EXPECT_EQ(StrLoCase("ABC\x8E"), "abc\x8E");
  EXPECT_EQ(Trim("  a b \t"), "a b");
  EXPECT_EQ(TrimLeft("  a "), "a ");
  EXPECT_EQ(TrimRight("  a "), "  a");
  EXPECT_EQ(PadRight("ab", 4), "ab  ");
  EXPECT_EQ(PadLeft("7", 3, '0'), "007");
  // Padding never shortens a text already wider than the field.
  EXPECT_EQ(PadLeft("1234", 3), "1234");
  EXPECT_EQ(Replicate('\xCD', 3), "\xCD\xCD\xCD");
  EXPECT_EQ(Replicate('x', -1), "");
}

}  // namespace
