#include "platform/backend/key_decoder.h"

#include <array>

#include "platform/kit/keys.h"
#include "platform/pascal/cp437.h"

namespace platform {

namespace {

uint16_t Word(uint8_t scan, uint8_t character) {
  return static_cast<uint16_t>((scan << 8) | character);
}

// The editing keys: plain, with Ctrl, with Alt.
struct EditWords {
  uint16_t plain, ctrl, alt;
};
constexpr EditWords kEditWords[] = {{kit::kKeyUp, kit::kKeyCtrlUp, 0x9800},
                                    {kit::kKeyDown, kit::kKeyCtrlDown, 0xA000},
                                    {kit::kKeyLeft, kit::kKeyCtrlLeft, 0x9B00},
                                    {kit::kKeyRight, kit::kKeyCtrlRight, 0x9D00},
                                    {kit::kKeyHome, kit::kKeyCtrlHome, 0x9700},
                                    {kit::kKeyEnd, kit::kKeyCtrlEnd, 0x9F00},
                                    {kit::kKeyPgUp, kit::kKeyCtrlPgUp, 0x9900},
                                    {kit::kKeyPgDn, kit::kKeyCtrlPgDn, 0xA100},
                                    {kit::kKeyIns, 0x9200, 0xA200},
                                    {kit::kKeyDel, 0x9300, 0xA300}};

// What one sequence stood for, before the modifiers are applied.
struct Decoded {
  enum Kind { Nothing, Function, Edit, KeyWord } kind = Nothing;
  int number = 0;
  EditKey edit = EditKey::Up;
  unsigned modifiers = 0;
  uint16_t word = 0;
};

Decoded Func(int n, unsigned mods) {
  return {Decoded::Function, n, EditKey::Up, mods, 0};
}
Decoded Edit(EditKey k, unsigned mods) {
  return {Decoded::Edit, 0, k, mods, 0};
}
Decoded Plain(uint16_t w) {
  return {Decoded::KeyWord, 0, EditKey::Up, 0, w};
}

uint16_t Resolve(const Decoded& d, unsigned extraMods) {
  unsigned mods = d.modifiers | extraMods;
  switch (d.kind) {
    case Decoded::Function:
      return FunctionKeyWord(d.number, mods);
    case Decoded::Edit:
      return EditKeyWord(d.edit, mods);
    case Decoded::KeyWord:
      return d.word;
    case Decoded::Nothing:
      break;
  }
  return 0;
}

// xterm's modifier parameter: 1 + Shift 1, Alt 2, Ctrl 4, Meta 8 (taken as Alt).
unsigned ModifierParameter(int p) {
  if (p < 2) return 0;
  unsigned bits = static_cast<unsigned>(p - 1);
  return (bits & 7) | ((bits & 8) ? kModAlt : 0);
}

Decoded EditFinal(char f, unsigned mods) {
  switch (f) {
    case 'A':
      return Edit(EditKey::Up, mods);
    case 'B':
      return Edit(EditKey::Down, mods);
    case 'C':
      return Edit(EditKey::Right, mods);
    case 'D':
      return Edit(EditKey::Left, mods);
    case 'H':
      return Edit(EditKey::Home, mods);
    case 'F':
      return Edit(EditKey::End, mods);
    case 'P':
      return Func(1, mods);
    case 'Q':
      return Func(2, mods);
    case 'R':
      return Func(3, mods);
    case 'S':
      return Func(4, mods);
    default:
      return {};
  }
}

// The keys of "CSI n ~": editing keys 1..8, F1..F12 at 11..24 with gaps.
Decoded TildeKey(int n, unsigned mods) {
  switch (n) {
    case 1:
    case 7:
      return Edit(EditKey::Home, mods);
    case 2:
      return Edit(EditKey::Ins, mods);
    case 3:
      return Edit(EditKey::Del, mods);
    case 4:
    case 8:
      return Edit(EditKey::End, mods);
    case 5:
      return Edit(EditKey::PgUp, mods);
    case 6:
      return Edit(EditKey::PgDn, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
      return Func(n - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
      return Func(n - 11, mods);
    case 23:
    case 24:
      return Func(n - 12, mods);
    default:
      return {};
  }
}

enum class Parse { Complete, Incomplete };

// Parses the sequence after "ESC [" or "ESC O" from s[j]; sets length to the bytes used
// from j.
Parse ParseCsi(std::string_view s, std::size_t j, std::size_t& length, Decoded& out) {
  std::size_t start = j;
  if (j >= s.size()) return Parse::Incomplete;
  if (s[j] == '[') {  // the Linux console's F1..F5: ESC [ [ A..E
    if (j + 1 >= s.size()) return Parse::Incomplete;
    char f = s[j + 1];
    if (f >= 'A' && f <= 'E') out = Func(f - 'A' + 1, 0);
    length = 2;
    return Parse::Complete;
  }
  std::vector<int> params(1, -1);
  bool otherForm = false;
  while (j < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[j]);
    if (c >= '0' && c <= '9') {
      params.back() = (params.back() < 0 ? 0 : params.back() * 10) + (c - '0');
      if (params.back() > 9999) params.back() = 9999;
    } else if (c == ';') {
      params.push_back(-1);
    } else if (c >= 0x20 && c <= 0x3F) {
      otherForm = true;  // private markers and intermediates: reports we do not ask for
    } else {
      break;
    }
    ++j;
  }
  if (j >= s.size()) return Parse::Incomplete;
  unsigned char f = static_cast<unsigned char>(s[j]);
  length = j + 1 - start;
  if (f < 0x40 || f > 0x7E) {  // broken sequence: drop what came before the stray byte
    length = j - start;
    return Parse::Complete;
  }
  if (otherForm) return Parse::Complete;
  int p0 = params[0];
  unsigned mods = params.size() > 1 ? ModifierParameter(params[1]) : 0;
  switch (f) {
    case 'Z':
      out = Plain(0x0F00);
      break;  // Shift-Tab
    case '~':
      out = TildeKey(p0, mods);
      break;
    case '^':
      out = TildeKey(p0, kModCtrl);
      break;  // rxvt's modified forms
    case '$':
      out = TildeKey(p0, kModShift);
      break;
    case '@':
      out = TildeKey(p0, kModCtrl | kModShift);
      break;
    default:
      out = EditFinal(static_cast<char>(f), mods);
      break;
  }
  return Parse::Complete;
}

Parse ParseSs3(std::string_view s, std::size_t j, std::size_t& length, Decoded& out) {
  std::size_t start = j;
  int mod = 0;
  while (j < s.size() && s[j] >= '0' && s[j] <= '9') mod = mod * 10 + (s[j++] - '0');
  if (j >= s.size()) return Parse::Incomplete;
  char f = s[j];
  length = j + 1 - start;
  unsigned mods = ModifierParameter(mod);
  if (f == 'M') {
    out = Plain(TypedKeyWord(0x0D));
  } else if (f >= 'j' && f <= 'y') {  // the numeric pad in application mode
    static constexpr char kPad[] = "*+,-./0123456789";
    out = Plain(TypedKeyWord(static_cast<uint8_t>(kPad[f - 'j'])));
  } else if (f == 'X') {
    out = Plain(TypedKeyWord('='));
  } else {
    out = EditFinal(f, mods);
  }
  return Parse::Complete;
}

// Length of a UTF-8 sequence from its first byte (0: not a first byte).
int Utf8Length(unsigned char c) {
  if (c >= 0xC2 && c <= 0xDF) return 2;
  if (c >= 0xE0 && c <= 0xEF) return 3;
  if (c >= 0xF0 && c <= 0xF4) return 4;
  return 0;
}

}  // namespace

uint16_t FunctionKeyWord(int number, unsigned modifiers) {
  if (modifiers & kModAlt) return kit::AltFKey(number);
  if (modifiers & kModCtrl) return kit::CtrlFKey(number);
  if (modifiers & kModShift) return kit::ShiftFKey(number);
  return kit::FKey(number);
}

uint16_t EditKeyWord(EditKey key, unsigned modifiers) {
  const EditWords& w = kEditWords[static_cast<int>(key)];
  return (modifiers & kModAlt) ? w.alt : (modifiers & kModCtrl) ? w.ctrl : w.plain;
}

uint16_t TypedKeyWord(uint8_t c) {
  switch (c) {
    case 0x00:
      return 0x0300;  // Ctrl-@ on the 2 key
    case 0x08:
      return kit::kKeyBackspace;
    case 0x09:
      return kit::kKeyTab;
    case 0x0A:
      return kit::kKeyCtrlEnter;
    case 0x0D:
      return kit::kKeyEnter;
    case 0x1B:
      return kit::kKeyEsc;
    case 0x1C:
      return 0x2B1C;  // Ctrl-\, Ctrl-], Ctrl-^, Ctrl-_
    case 0x1D:
      return 0x1B1D;
    case 0x1E:
      return 0x071E;
    case 0x1F:
      return 0x0C1F;
    case 0x7F:
      return kit::kKeyCtrlBackspace;
    default:
      break;
  }
  if (c <= 0x1A) return kit::CtrlKey(static_cast<char>('A' + c - 1));
  return kit::CharKeyWord(c);
}

uint16_t AltKeyWord(uint8_t c) {
  switch (c) {
    case 0x0D:
      return 0x1C00;
    case 0x08:
    case 0x7F:
      return 0x0E00;
    case 0x09:
      return 0xA500;
    case 0x1B:
      return 0x0100;
    case ' ':
      return kit::kKeySpace;
    case '-':
    case '_':
      return 0x8200;
    case '=':
    case '+':
      return 0x8300;
    default:
      break;
  }
  if (c >= 0x01 && c <= 0x1A) return kit::AltKey(static_cast<char>('A' + c - 1));
  if (c < 0x21 || c > 0x7E) return 0;
  uint8_t scan = kit::ScanCodeOf(static_cast<char>(c));
  // The shifted characters of the digit row are Alt with their digit.
  if (scan >= 0x02 && scan <= 0x0B) return static_cast<uint16_t>((scan - 0x02 + 0x78) << 8);
  if (uint16_t w = kit::AltKey(static_cast<char>(c))) return w;
  return Word(scan, 0);  // punctuation keys: Alt with the key's scan code
}

uint8_t Cp437FromUnicode(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F) return static_cast<uint8_t>(cp);
  if (cp < 0x80) return 0;
  for (int b = 0x80; b < 0x100; ++b)
    if (kCp437Glyphs[b] == cp) return static_cast<uint8_t>(b);
  return 0;
}

std::vector<uint16_t> KeyDecoder::Decode(std::string_view bytes) {
  std::string s = held_;
  s.append(bytes);
  held_.clear();
  std::vector<uint16_t> keys;
  auto put = [&keys](uint16_t w) {
    if (w) keys.push_back(w);
  };
  std::size_t i = 0;
  while (i < s.size()) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == 0x1B) {
      if (i + 1 >= s.size()) {  // a lone ESC: the Esc key
        put(TypedKeyWord(0x1B));
        ++i;
        continue;
      }
      unsigned char n = static_cast<unsigned char>(s[i + 1]);
      // ESC ESC [ ... : Alt with an editing or function key (rxvt).
      std::size_t seq = i + 1;
      unsigned alt = 0;
      if (n == 0x1B && i + 2 < s.size() && (s[i + 2] == '[' || s[i + 2] == 'O')) {
        seq = i + 2;
        alt = kModAlt;
        n = static_cast<unsigned char>(s[seq]);
      }
      if (n == '[' || n == 'O') {
        std::size_t length = 0;
        Decoded d;
        Parse p = n == '[' ? ParseCsi(s, seq + 1, length, d) : ParseSs3(s, seq + 1, length, d);
        if (p == Parse::Incomplete) {
          held_ = s.substr(i);
          if (held_.size() > 32) held_.clear();  // no terminal sends that much: noise
          break;
        }
        put(Resolve(d, alt));
        i = seq + 1 + length;
        continue;
      }
      // ESC ESC: Esc pressed twice (keys typed during a long wait arrive in one read).
      if (n < 0x80 && n != 0x1B) {
        uint16_t w = AltKeyWord(n);
        if (w) {
          put(w);
          i += 2;
          continue;
        }
      }
      if (n < 0x80) put(TypedKeyWord(0x1B));
      ++i;  // Alt with a character beyond ASCII: the character alone
      continue;
    }
    if (c == 0x0D || c == 0x0A) {
      put(TypedKeyWord(0x0D));
      ++i;
    } else if (c == 0x7F || c == 0x08) {
      put(TypedKeyWord(0x08));
      ++i;
    } else if (c < 0x80) {
      put(TypedKeyWord(c));
      ++i;
    } else {
      int len = Utf8Length(c);
      if (len == 0) {
        ++i;
        continue;
      }
      if (i + len > s.size()) {
        held_ = s.substr(i);
        break;
      }
      char32_t cp = c & (0x7F >> len);
      bool valid = true;
      for (int k = 1; k < len; ++k) {
        unsigned char cc = static_cast<unsigned char>(s[i + k]);
        if ((cc & 0xC0) != 0x80) valid = false;
        cp = (cp << 6) | (cc & 0x3F);
      }
      if (!valid) {
        ++i;
        continue;
      }
      uint8_t b = Cp437FromUnicode(cp);
      if (b) put(TypedKeyWord(b));
      i += len;
    }
  }
  return keys;
}

std::vector<uint16_t> KeyDecoder::Flush() {
  std::vector<uint16_t> keys;
  // "ESC [" or "ESC O" that nothing completed was Alt with that key.
  if (held_.size() == 2 && held_[0] == 0x1B) {
    uint16_t w = AltKeyWord(static_cast<uint8_t>(held_[1]));
    if (w) keys.push_back(w);
  }
  held_.clear();
  return keys;
}

}  // namespace platform
