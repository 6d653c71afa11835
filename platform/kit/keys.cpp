/*
 * Translates between key names, typed characters and 16-bit key words, with the scan code in the
 * high byte and the character in the low byte. A table built at compile time gives the scan code
 * of each ASCII character, and the character, Ctrl and Alt letter words are put together from it.
 * Name lookup tries a fixed list of names first, then function keys, then prefixed forms. Naming a
 * word works backwards: it builds candidate words with the same functions and compares them, so
 * both directions stay in step.
 */
#include "platform/kit/keys.h"

#include <array>
#include <cctype>
#include <cstdio>

namespace platform::kit {

namespace {

// Scan codes of the US keyboard's character keys, by ASCII code (shifted and unshifted share
// the key).
constexpr std::array<uint8_t, 128> MakeScanTable() {
  // Characters that no row or line below sets keep 0, which callers read as having no key.
  std::array<uint8_t, 128> t{};
  const char* rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  const char* shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  // Scan code of the first key in each row; the keys after it count up by one. In the second row
  // 'e' is at index 2, so it gets 10h + 2 = 12h, and so does 'E'. Both row arrays must therefore
  // list the keys in the same physical order.
  const uint8_t first[] = {0x02, 0x10, 0x1E, 0x2B};
  for (int r = 0; r < 4; ++r)
    for (int i = 0; rows[r][i]; ++i) {
      t[static_cast<uint8_t>(rows[r][i])] = static_cast<uint8_t>(first[r] + i);
      t[static_cast<uint8_t>(shifted[r][i])] = static_cast<uint8_t>(first[r] + i);
    }
  t[' '] = 0x39;
  t['\r'] = 0x1C;
  t['\b'] = 0x0E;
  t['\t'] = 0x0F;
  t[0x1B] = 0x01;
  return t;
}
constexpr auto kScanCodes = MakeScanTable();

struct NamedKey {
  const char* name;
  uint16_t word;
};
// Names must be lower case, because KeyWordByName lowers its input before comparing. Where two
// names share a word, KeyName returns the earlier one, so aliases such as "escape" belong after
// the main name.
constexpr NamedKey kNamedKeys[] = {
    {"esc", kKeyEsc},
    {"escape", kKeyEsc},
    {"enter", kKeyEnter},
    {"return", kKeyEnter},
    {"ctrl-enter", kKeyCtrlEnter},
    {"backspace", kKeyBackspace},
    {"bs", kKeyBackspace},
    {"ctrl-backspace", kKeyCtrlBackspace},
    {"tab", kKeyTab},
    {"shift-tab", kKeyShiftTab},
    {"space", kKeySpace},
    {"up", kKeyUp},
    {"down", kKeyDown},
    {"left", kKeyLeft},
    {"right", kKeyRight},
    {"home", kKeyHome},
    {"end", kKeyEnd},
    {"pgup", kKeyPgUp},
    {"pgdn", kKeyPgDn},
    {"ins", kKeyIns},
    {"del", kKeyDel},
    {"ctrl-left", kKeyCtrlLeft},
    {"ctrl-right", kKeyCtrlRight},
    {"ctrl-home", kKeyCtrlHome},
    {"ctrl-end", kKeyCtrlEnd},
    {"ctrl-pgup", kKeyCtrlPgUp},
    {"ctrl-pgdn", kKeyCtrlPgDn},
    {"ctrl-up", kKeyCtrlUp},
    {"ctrl-down", kKeyCtrlDown},
};

std::string LowerCase(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// "f1".."f12" -> 1..12, else 0.
int FNumber(std::string_view s) {
  // At most two digits follow the 'f', so the number cannot overflow.
  if (s.size() < 2 || s.size() > 3 || s[0] != 'f') return 0;
  int n = 0;
  for (char c : s.substr(1)) {
    if (c < '0' || c > '9') return 0;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 12 ? n : 0;
}

}  // namespace

uint8_t ScanCodeOf(char c) {
  uint8_t b = static_cast<uint8_t>(c);
  return b < 128 ? kScanCodes[b] : 0;
}

uint16_t CharKeyWord(uint8_t c) {
  return static_cast<uint16_t>((ScanCodeOf(static_cast<char>(c)) << 8) | c);
}

uint16_t CtrlKey(char letter) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(letter)));
  if (u < 'A' || u > 'Z') return 0;
  // The low byte is the control character, the letter's place in the alphabet: 'G' gives scan code
  // 22h and 7, so 2207h.
  return static_cast<uint16_t>((ScanCodeOf(u) << 8) | (u - 'A' + 1));
}

uint16_t AltKey(char letterOrDigit) {
  char u = static_cast<char>(std::toupper(static_cast<unsigned char>(letterOrDigit)));
  if (u >= 'A' && u <= 'Z') return static_cast<uint16_t>(ScanCodeOf(u) << 8);
  // Alt with a digit does not use the key's own scan code: '1' to '9' give 78h to 80h, and '0'
  // follows with 81h.
  if (u >= '1' && u <= '9') return static_cast<uint16_t>((0x78 + (u - '1')) << 8);
  if (u == '0') return 0x8100;
  return 0;
}

uint16_t KeyWordByName(std::string_view name) {
  // A single character is taken before lower-casing, so "q" and "Q" give different words (1071h
  // and 1051h).
  if (name.size() == 1) {
    uint8_t c = static_cast<uint8_t>(name[0]);
    return c >= 0x20 ? CharKeyWord(c) : 0;
  }
  std::string n = LowerCase(name);
  // The list goes before the prefixes: "shift-tab" or "ctrl-left" would otherwise reach the prefix
  // branches, which know just function keys and single characters, and end as 0.
  for (const NamedKey& k : kNamedKeys)
    if (n == k.name) return k.word;
  if (int f = FNumber(n)) return FKey(f);
  auto prefixed = [&](std::string_view prefix, std::string& rest) {
    if (n.rfind(prefix, 0) != 0) return false;
    rest = n.substr(prefix.size());
    return true;
  };
  std::string rest;
  // FNumber returns 0 for anything but f1 to f12, and ShiftFKey turns 0 into 0, the result for an
  // unknown name.
  if (prefixed("shift-", rest)) return ShiftFKey(FNumber(rest));
  if (prefixed("ctrl-", rest)) {
    if (int f = FNumber(rest)) return CtrlFKey(f);
    return rest.size() == 1 ? CtrlKey(rest[0]) : 0;
  }
  if (prefixed("alt-", rest)) {
    if (int f = FNumber(rest)) return AltFKey(f);
    return rest.size() == 1 ? AltKey(rest[0]) : 0;
  }
  return 0;
}

std::string KeyName(uint16_t keyWord) {
  static const char* kPreferred[] = {
      "Esc", "Enter", "Ctrl-Enter", "Backspace", "Ctrl-Backspace", "Tab", "Shift-Tab", "Space"};
  for (const char* p : kPreferred)
    if (KeyWordByName(p) == keyWord) return p;
  for (const NamedKey& k : kNamedKeys)
    if (k.word == keyWord) {
      std::string s = k.name;
      // Capitalise each part: "ctrl-left" -> "Ctrl-Left", "pgup" -> "PgUp".
      bool start = true;
      for (char& c : s) {
        if (start) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        start = c == '-';
      }
      if (s == "Pgup") s = "PgUp";
      if (s == "Pgdn") s = "PgDn";
      return s;
    }
  for (int f = 1; f <= 12; ++f) {
    if (keyWord == FKey(f)) return "F" + std::to_string(f);
    if (keyWord == ShiftFKey(f)) return "Shift-F" + std::to_string(f);
    if (keyWord == CtrlFKey(f)) return "Ctrl-F" + std::to_string(f);
    if (keyWord == AltFKey(f)) return "Alt-F" + std::to_string(f);
  }
  for (char c = 'A'; c <= 'Z'; ++c) {
    if (keyWord == CtrlKey(c)) return std::string("Ctrl-") + c;
    if (keyWord == AltKey(c)) return std::string("Alt-") + c;
  }
  uint8_t ch = static_cast<uint8_t>(keyWord & 0xFF);
  // The whole word must match, not just the character: 4E2Bh holds '+' but not the scan code of
  // the '+' key in the table, so it is shown as "key 4E2Bh". The quoted form is for messages;
  // KeyWordByName does not accept it.
  if (ch >= 0x20 && ch < 0x7F && keyWord == CharKeyWord(ch))
    return std::string("'") + char(ch) + "'";
  char buf[16];
  std::snprintf(buf, sizeof buf, "key %04Xh", keyWord);
  return buf;
}

}  // namespace platform::kit
