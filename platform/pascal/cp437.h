// Code page 437 text (and the games' code page 865 beside it). The programs keep their screen and
// file texts as the bytes the PC showed; the source keeps them readable as UTF-8 literals that are
// turned into code page 437 bytes when the program is compiled:  "Señal PLC "_cp  is 10 bytes with
// A4h for ñ.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Unicode code point of every code page 437 byte as the screen shows it
// (00h..1Fh and 7Fh as their glyphs).
inline constexpr std::array<char32_t, 256> kCp437Glyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023,
    0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029, 0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F,
    0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037, 0x0038, 0x0039, 0x003A, 0x003B,
    0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045, 0x0046, 0x0047,
    0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F,
    0x0060, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
    0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077,
    0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0};

// Code page 865 (the games' Nordic page) differs from 437 in three places.
inline constexpr char32_t Cp865Glyph(uint8_t b) {
  return b == 0x9B ? 0x00F8 : b == 0x9D ? 0x00D8 : b == 0xAF ? 0x00A4 : kCp437Glyphs[b];
}
inline constexpr std::array<char32_t, 256> kCp865Glyphs = [] {
  std::array<char32_t, 256> glyphs{};
  for (int b = 0; b < 256; ++b) glyphs[b] = Cp865Glyph(static_cast<uint8_t>(b));
  return glyphs;
}();

// The code pages a program's text screen can show: 437, or 865 for the games.
inline constexpr int kCodePage437 = 437;
inline constexpr int kCodePage865 = 865;
inline constexpr bool KnownCodePage(int codePage) {
  return codePage == kCodePage437 || codePage == kCodePage865;
}
// The glyphs of a code page (437 for any page other than 865).
inline constexpr const std::array<char32_t, 256>& CodePageGlyphs(int codePage) {
  return codePage == kCodePage865 ? kCp865Glyphs : kCp437Glyphs;
}

namespace detail {
constexpr char32_t DecodeUtf8(const char* s, std::size_t n, std::size_t& i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    ++i;
    return c;
  }
  int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : 1;
  char32_t cp = c & (0x3F >> extra);
  ++i;
  for (int k = 0; k < extra && i < n; ++k, ++i)
    cp = (cp << 6) | (static_cast<unsigned char>(s[i]) & 0x3F);
  return cp;
}
constexpr uint8_t EncodeCp(char32_t cp, bool nordic) {
  if (cp < 0x80 && cp >= 0x20) return static_cast<uint8_t>(cp);
  if (cp < 0x20) return static_cast<uint8_t>(cp);  // control bytes pass through
  for (int b = 0x7F; b < 256; ++b) {
    char32_t g = nordic ? Cp865Glyph(static_cast<uint8_t>(b)) : kCp437Glyphs[b];
    if (g == cp) return static_cast<uint8_t>(b);
  }
  for (int b = 1; b < 0x20; ++b)
    if (kCp437Glyphs[b] == cp) return static_cast<uint8_t>(b);
  return '?';
}
}  // namespace detail

// A UTF-8 literal as a template argument, so the conversion runs at compile time.
template <std::size_t N>
struct Utf8Literal {
  char text[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) text[i] = s[i];
  }
};

// Fixed code page text made at compile time; usable wherever a string_view is.
template <std::size_t N>
struct CpText {
  char bytes[N + 1]{};
  std::size_t size = 0;
  constexpr operator std::string_view() const { return {bytes, size}; }
  std::string str() const { return std::string(bytes, size); }
  constexpr const char* c_str() const { return bytes; }
};

template <Utf8Literal L, bool Nordic>
consteval auto ConvertLiteral() {
  CpText<sizeof(L.text)> out;
  std::size_t i = 0, n = sizeof(L.text) - 1;
  while (i < n)
    out.bytes[out.size++] =
        static_cast<char>(detail::EncodeCp(detail::DecodeUtf8(L.text, n, i), Nordic));
  out.bytes[out.size] = 0;
  return out;
}

inline namespace literals {
// "Nº"_cp: code page 437 bytes.
template <Utf8Literal L>
consteval auto operator""_cp() {
  return ConvertLiteral<L, false>();
}
// "Spillet er slut"_cp865: code page 865 bytes (the games).
template <Utf8Literal L>
consteval auto operator""_cp865() {
  return ConvertLiteral<L, true>();
}
}  // namespace literals

// Run-time conversions, for the backends and for tests that compare screen text.
std::string Cp437ToUtf8(std::string_view bytes);
std::string Utf8ToCp437(std::string_view utf8);
// The same for a given code page (437 or 865); a character the page lacks becomes '?'.
std::string CodePageToUtf8(std::string_view bytes, int codePage);
std::string Utf8ToCodePage(std::string_view utf8, int codePage);
// The byte of a Unicode character in a code page (printable ASCII as itself, 80h..FFh by
// the page's glyphs), 0 when the page has none.
uint8_t CodePageFromUnicode(char32_t codePoint, int codePage);

}  // namespace platform
