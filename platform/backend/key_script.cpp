/*
 * Turns the text of a key script into a list of key words, each with the delay before it.
 * ParseKeyScript walks the text once and takes a blank-separated word first as a time mark, then
 * as a key with an optional repeat count; quoted texts are typed character by character. Key names
 * are resolved by ScriptKeyWord, which leaves most scan codes to the key word functions of the
 * decoder. No state is kept between calls.
 */
#include "platform/backend/key_script.h"

#include <cctype>

#include "platform/backend/key_decoder.h"
#include "platform/pascal/cp437.h"

namespace platform {

namespace {

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) !=
        std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// A word that is nothing but the prefix is refused, so at least one character is left and the
// caller may look at the first one.
bool TakePrefix(std::string_view& s, std::string_view prefix) {
  if (s.size() <= prefix.size() || !SameName(s.substr(0, prefix.size()), prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

// The code page 437 byte of a word that is one character (ASCII or UTF-8); 0 otherwise.
uint8_t SingleCharacter(std::string_view w) {
  if (w.size() == 1) return static_cast<uint8_t>(w[0]);
  std::string cp = Utf8ToCp437(w);
  if (cp.size() != 1) return 0;
  uint8_t b = static_cast<uint8_t>(cp[0]);
  // The byte counts only if its glyph maps back to it, and only from 80h up; on 0 the caller goes
  // on to read the word as a name.
  return CodePageFromUnicode(kCp437Glyphs[b], kCodePage437) == b && b >= 0x80 ? b : 0;
}

struct EditName {
  const char* name;
  EditKey key;
};
constexpr EditName kEditNames[] = {{"Up", EditKey::Up},     {"Down", EditKey::Down},
                                   {"Left", EditKey::Left}, {"Right", EditKey::Right},
                                   {"Home", EditKey::Home}, {"End", EditKey::End},
                                   {"PgUp", EditKey::PgUp}, {"PgDn", EditKey::PgDn},
                                   {"Ins", EditKey::Ins},   {"Del", EditKey::Del}};

struct CharName {
  const char* name;
  uint8_t character;
};
constexpr CharName kCharNames[] = {{"Enter", 0x0D}, {"Esc", 0x1B},       {"Escape", 0x1B},
                                   {"Tab", 0x09},   {"Backspace", 0x08}, {"Space", ' '}};

uint16_t HexWord(std::string_view w) {
  // One to four digits fit 16 bits. The result 0 stands both for a word that is not hex and for
  // 0x0000.
  if (w.size() < 3 || w.size() > 6 || w[0] != '0' || (w[1] != 'x' && w[1] != 'X')) return 0;
  unsigned v = 0;
  for (char c : w.substr(2)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return 0;
    v = v * 16 + static_cast<unsigned>(std::isdigit(static_cast<unsigned char>(c))
                                           ? c - '0'
                                           : std::tolower(c) - 'a' + 10);
  }
  return static_cast<uint16_t>(v);
}

// "+500ms", "+2s", "+1.5s", "+250us" in nanoseconds; -1 when the word is no time mark.
int64_t TimeMark(std::string_view w) {
  if (w.size() < 3 || w[0] != '+') return -1;
  std::size_t i = 1;
  int64_t whole = 0, fraction = 0, scale = 1;
  bool digits = false;
  while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
    whole = whole * 10 + (w[i++] - '0');
    digits = true;
    // The limit keeps the product with the unit in range: 100000000 seconds are 10^17 ns, well
    // inside 64 bits.
    if (whole > 100000000) return -1;
  }
  if (i < w.size() && w[i] == '.') {
    ++i;
    while (i < w.size() && std::isdigit(static_cast<unsigned char>(w[i]))) {
      // Digits after the ninth are skipped, which keeps fraction * ns below 10^18.
      if (scale < 1000000000) {
        fraction = fraction * 10 + (w[i] - '0');
        scale *= 10;
      }
      ++i;
      digits = true;
    }
  }
  if (!digits) return -1;
  std::string_view unit = w.substr(i);
  int64_t ns = unit == "s" ? 1000000000 : unit == "ms" ? 1000000 : unit == "us" ? 1000 : 0;
  if (ns == 0) return -1;
  // For +1.5s this is 1 * 1000000000 + 5 * 1000000000 / 10, or 1500000000 ns.
  return whole * ns + fraction * ns / scale;
}

}  // namespace

uint16_t ScriptKeyWord(std::string_view name) {
  if (name.empty()) return 0;
  if (uint8_t c = SingleCharacter(name)) return TypedKeyWord(c);
  if (uint16_t w = HexWord(name)) return w;
  std::string_view base = name;
  unsigned mods = 0;
  // Going round again lets the prefixes stand in any order: Alt-Ctrl-F1 loses Alt- in the first
  // round and Ctrl- in the second.
  for (bool more = true; more;) {
    more = false;
    if (TakePrefix(base, "Shift-")) mods |= kModShift, more = true;
    if (TakePrefix(base, "Ctrl-")) mods |= kModCtrl, more = true;
    if (TakePrefix(base, "Alt-")) mods |= kModAlt, more = true;
  }
  if ((base[0] == 'F' || base[0] == 'f') && base.size() <= 3 && base.size() >= 2) {
    // A character that is no digit makes n negative for good, so F1x fails the range test below.
    int n = 0;
    for (char c : base.substr(1))
      n = std::isdigit(static_cast<unsigned char>(c)) ? n * 10 + (c - '0') : -99;
    if (n >= 1 && n <= 12) return FunctionKeyWord(n, mods);
  }
  for (const EditName& e : kEditNames)
    if (SameName(base, e.name)) return EditKeyWord(e.key, mods);
  uint8_t c = 0;
  for (const CharName& n : kCharNames)
    if (SameName(base, n.name)) c = n.character;
  if (c == 0 && mods != 0 && base.size() == 1) c = static_cast<uint8_t>(base[0]);
  if (c == 0) return 0;
  if (mods & kModAlt) return AltKeyWord(c);
  if (mods & kModCtrl) {
    // Enter and Backspace need words of their own here, since TypedKeyWord gives the plain keys
    // for 0Dh and 08h.
    if (c == 0x0D) return 0x1C0A;
    if (c == 0x08) return 0x0E7F;
    if (std::isalpha(c)) return TypedKeyWord(static_cast<uint8_t>(std::toupper(c) & 0x1F));
    return 0;
  }
  if (mods & kModShift) {
    if (c == 0x09) return 0x0F00;
    if (std::isalpha(c)) return TypedKeyWord(static_cast<uint8_t>(std::toupper(c)));
  }
  return TypedKeyWord(c);
}

std::vector<ScriptKey> ParseKeyScript(std::string_view text) {
  std::vector<ScriptKey> keys;
  int64_t delay = 0;
  auto add = [&](uint16_t w) {
    // Only the first key after a mark carries the delay: +2s Down*3 gives delays of 2 s, 0 and 0.
    keys.push_back({w, delay});
    delay = 0;
  };
  std::size_t i = 0;
  while (i < text.size()) {
    if (std::isspace(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    if (text[i] == '"') {
      std::string chars;
      std::size_t j = i + 1;
      for (; j < text.size() && text[j] != '"'; ++j) {
        if (text[j] == '\\' && j + 1 < text.size()) ++j;
        chars += text[j];
      }
      if (j >= text.size())
        throw KeyScriptError("KEYS: text without its closing quote: " +
                             std::string(text.substr(i)));
      for (char c : Utf8ToCp437(chars)) add(TypedKeyWord(static_cast<uint8_t>(c)));
      i = j + 1;
      continue;
    }
    std::size_t j = i;
    while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j]))) ++j;
    std::string_view word = text.substr(i, j - i);
    i = j;
    // Time marks are tried before keys; a lone + is too short for a mark and stays a key. Marks in
    // a row add up.
    int64_t mark = TimeMark(word);
    if (mark >= 0) {
      delay += mark;
      continue;
    }
    int repeat = 1;
    std::size_t star = word.rfind('*');
    // The count has one to three digits and follows the last star, so **3 is the star key three
    // times and a lone * is just the key.
    if (star != std::string_view::npos && star > 0 && star + 1 < word.size() &&
        star + 4 >= word.size()) {
      std::string_view count = word.substr(star + 1);
      bool allDigits = true;
      for (char c : count) allDigits = allDigits && std::isdigit(static_cast<unsigned char>(c));
      if (allDigits) {
        repeat = std::stoi(std::string(count));
        word = word.substr(0, star);
      }
    }
    // Ctrl-Break is the one key whose key word is 0000h.
    const bool ctrlBreak = SameName(word, "Ctrl-Break");
    uint16_t w = ctrlBreak ? 0x0000 : ScriptKeyWord(word);
    if (w == 0 && !ctrlBreak) throw KeyScriptError("KEYS: unknown key " + std::string(word));
    for (int k = 0; k < repeat; ++k) add(w);
  }
  return keys;
}

}  // namespace platform
