#include "platform/backend/key_decoder.h"

#include <termkey.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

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

// The modifiers the library reports are numbered as ours are.
static_assert(TERMKEY_KEYMOD_SHIFT == kModShift && TERMKEY_KEYMOD_ALT == kModAlt &&
              TERMKEY_KEYMOD_CTRL == kModCtrl);

bool EditKeyOfSymbol(TermKeySym sym, EditKey& key) {
  switch (sym) {
    case TERMKEY_SYM_UP:
      key = EditKey::Up;
      return true;
    case TERMKEY_SYM_DOWN:
      key = EditKey::Down;
      return true;
    case TERMKEY_SYM_LEFT:
      key = EditKey::Left;
      return true;
    case TERMKEY_SYM_RIGHT:
      key = EditKey::Right;
      return true;
    case TERMKEY_SYM_HOME:
    case TERMKEY_SYM_FIND:  // the VT220's Find key, where such terminals send Home
      key = EditKey::Home;
      return true;
    case TERMKEY_SYM_END:
    case TERMKEY_SYM_SELECT:  // the VT220's Select key, where such terminals send End
      key = EditKey::End;
      return true;
    case TERMKEY_SYM_PAGEUP:
      key = EditKey::PgUp;
      return true;
    case TERMKEY_SYM_PAGEDOWN:
      key = EditKey::PgDn;
      return true;
    case TERMKEY_SYM_INSERT:
      key = EditKey::Ins;
      return true;
    case TERMKEY_SYM_DELETE:
      key = EditKey::Del;
      return true;
    default:
      return false;
  }
}

// Catches the description's string of F13 while the library reads the terminal's
// description: it tells how the terminal numbers its modified function keys.
const char* NoteFunctionKey13(const char* name, const char* value, void* data) {
  if (value && std::strcmp(name, "key_f13") == 0)
    *static_cast<bool*>(data) = std::strchr(value, ';') != nullptr;
  return value;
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

// ---- the bytes the library sees ----------------------------------------------------------

namespace {

constexpr uint8_t kEsc = 0x1B, kCsi8 = 0x9B, kBel = 0x07;
// No key sends more: "ESC [ 1 ; 5 ~", a paste mark "ESC [ 200 ~", a report "ESC [ 24 ; 80 R".
constexpr int kMaxParameterBytes = 16;
// A string no key sends (a device control or operating-system string) is read to its end
// and dropped; one longer than this is given up.
constexpr std::size_t kMaxStringBytes = 512;

// The lead byte of a well-formed UTF-8 character: how many continuation bytes follow and the
// range of the first of them (the others lie in 80h..BFh).
bool Utf8Lead(uint8_t b, int& left, uint8_t& low, uint8_t& high) {
  low = 0x80, high = 0xBF;
  if (b >= 0xC2 && b <= 0xDF) return left = 1, true;
  if (b >= 0xE0 && b <= 0xEF) {
    if (b == 0xE0) low = 0xA0;
    if (b == 0xED) high = 0x9F;
    return left = 2, true;
  }
  if (b >= 0xF0 && b <= 0xF4) {
    if (b == 0xF0) low = 0x90;
    if (b == 0xF4) high = 0x8F;
    return left = 3, true;
  }
  return false;
}

// The character after ESC that opens a string the library reads to its end: a device
// control string (ESC P) or an operating-system command (ESC ]). Typed alone they are Alt-P
// and Alt-].
bool StringIntroducer(uint8_t b) {
  return b == 'P' || b == ']';
}

}  // namespace

void KeySequenceFilter::Drop() {
  held_.clear();
  state_ = State::Ground;
  parameterBytes_ = 0;
  intermediate_ = false;
  report_ = false;
  leadDigit_ = false;
  utf8Left_ = 0;
}

// A byte where no sequence is open.
void KeySequenceFilter::Start(uint8_t b, std::string& out) {
  if (b == kEsc || b == kCsi8) {
    held_.assign(1, static_cast<char>(b));
    state_ = b == kEsc ? State::Escape : State::Csi;
    return;
  }
  if (b < 0x80) {
    out += static_cast<char>(b);
    return;
  }
  if (Utf8Lead(b, utf8Left_, utf8Low_, utf8High_)) {
    held_.assign(1, static_cast<char>(b));
    state_ = State::Utf8;
  }
  // A continuation byte without its lead, or a byte UTF-8 never has: dropped.
}

void KeySequenceFilter::Byte(uint8_t b, std::string& out) {
  const char c = static_cast<char>(b);
  switch (state_) {
    case State::Ground:
      Start(b, out);
      return;
    case State::Utf8:
      if (b >= utf8Low_ && b <= utf8High_) {
        held_ += c;
        utf8Low_ = 0x80, utf8High_ = 0xBF;
        if (--utf8Left_ == 0) {
          out += held_;
          Drop();
        }
        return;
      }
      Drop();  // the character broke off: what came of it goes, the byte starts afresh
      Start(b, out);
      return;
    case State::Escape:  // held: ESC, or ESC ESC (Alt with what follows)
      if (b == '[' || b == 'O') {
        held_ += c;
        state_ = b == '[' ? State::Csi : State::Ss3;
      } else if (StringIntroducer(b)) {
        held_ += c;
        state_ = State::String;
      } else if (b == kEsc) {
        if (held_.size() > 1) out += static_cast<char>(kEsc);  // a third ESC: the first is a key
        held_.assign(2, static_cast<char>(kEsc));
      } else if (b == kCsi8) {
        held_ += c;
        state_ = State::Csi;
      } else if (b < 0x80) {
        out += held_;  // Alt with a character, Alt-Esc
        out += c;
        Drop();
      } else if (Utf8Lead(b, utf8Left_, utf8Low_, utf8High_)) {
        held_ += c;  // Alt with a character beyond ASCII
        state_ = State::Utf8;
      }
      // A byte UTF-8 never has is dropped and the ESC waits for what follows: given on
      // alone, it would make a sequence of whatever came next.
      return;
    case State::Csi:
      if (b >= 0x30 && b <= 0x3F) {
        // Digits and ';', a private marker (< = > ?) only in front, where it marks a
        // terminal's report.
        const bool marker = b >= 0x3C;
        if (intermediate_ || b == ':' || (marker && parameterBytes_ > 0)) intermediate_ = true;
        if (parameterBytes_ == 0) {
          report_ = marker;
          leadDigit_ = b <= '9';
        }
        if (++parameterBytes_ <= kMaxParameterBytes) held_ += c;
        return;
      }
      if (b >= 0x20 && b <= 0x2F) {
        intermediate_ = true;
        return;
      }
      if (b >= 0x40 && b <= 0x7E) {
        // A key's sequence goes on. Dropped: one with intermediate bytes or over-long
        // parameters, which the library cannot take apart; a report, of which the library
        // makes keys of bytes it never filled in (a cursor key's final behind the marker);
        // a CSI u or ~ without its first number (the character's code, the key's number),
        // which the library takes from the key before; and a bare CSI M, after which the
        // library would take the next three bytes raw as a mouse report, cutting whatever
        // they belong to.
        held_ += c;
        const bool key = !intermediate_ && !report_ && parameterBytes_ <= kMaxParameterBytes &&
                         ((b != 'u' && b != '~') || leadDigit_) &&
                         (b != 'M' || parameterBytes_ > 0);
        if (key) out += held_;
        Drop();
        return;
      }
      Drop();  // a control character or a byte beyond ASCII breaks the sequence off
      Start(b, out);
      return;
    case State::Ss3:
      if (b >= 0x40 && b <= 0x7E) {
        held_ += c;
        out += held_;
        Drop();
      } else if (b >= 0x20 && b <= 0x3F) {
        state_ = State::Csi;  // parameters after SS3: read to the end and dropped
        intermediate_ = true;
        ++parameterBytes_;
      } else {
        Drop();
        Start(b, out);
      }
      return;
    case State::String:
      if (b == kBel) {
        Drop();  // the end of an operating-system string, as xterm sends it
      } else if (b == kEsc) {
        state_ = State::StringEscape;
      } else if (held_.size() < kMaxStringBytes) {
        held_ += c;
      } else {
        Drop();
      }
      return;
    case State::StringEscape:
      if (b == '\\') {
        Drop();  // ESC and a backslash end the string
        return;
      }
      held_ += static_cast<char>(kEsc);
      state_ = State::String;
      Byte(b, out);
      return;
  }
}

std::string KeySequenceFilter::Filter(std::string_view bytes) {
  std::string out;
  for (char c : bytes) Byte(static_cast<uint8_t>(c), out);
  // An ESC (or two) at the end of a read goes on: the library then takes it as the Esc key.
  if (state_ == State::Escape) {
    out += held_;
    Drop();
  }
  return out;
}

std::string KeySequenceFilter::Flush() {
  std::string out;
  while (state_ != State::Ground) {
    std::string rest;
    if (state_ == State::String || state_ == State::StringEscape) {
      // A string that never ended was Alt with the introducer's key, then typed keys.
      const std::size_t introducer = held_.find_first_not_of(static_cast<char>(kEsc)) + 1;
      out += held_.substr(0, introducer);
      rest = held_.substr(introducer);
      if (state_ == State::StringEscape) rest += static_cast<char>(kEsc);
    } else if ((state_ == State::Csi && parameterBytes_ == 0 && !intermediate_) ||
               state_ == State::Ss3 || state_ == State::Escape) {
      out += held_;  // an introducer alone: Alt with its key
    }
    Drop();
    for (char c : rest) Byte(static_cast<uint8_t>(c), out);
  }
  return out;
}

// ---- the decoder --------------------------------------------------------------------------

KeyDecoder::KeyDecoder(std::string_view terminal, int codePage) : codePage_(codePage) {
  std::string name(terminal.empty() ? "unknown" : terminal);
  keys_ = termkey_new_abstract(name.c_str(), TERMKEY_FLAG_UTF8 | TERMKEY_FLAG_NOTERMIOS |
                                                 TERMKEY_FLAG_CONVERTKP | TERMKEY_FLAG_NOSTART);
  if (!keys_) return;
  termkey_hook_terminfo_getstr(keys_, NoteFunctionKey13, &modifierNumbering_);
  termkey_start(keys_);
  termkey_hook_terminfo_getstr(keys_, nullptr, nullptr);
  termkey_set_buffer_size(keys_, 4096);
}

KeyDecoder::~KeyDecoder() {
  if (keys_) termkey_destroy(keys_);
}

std::size_t KeyDecoder::HeldBytes() const {
  return keys_ ? termkey_get_buffer_size(keys_) - termkey_get_buffer_remaining(keys_) : 0;
}

bool KeyDecoder::Holding() const {
  return filter_.Holding() || HeldBytes() > 0;
}

namespace {

void PutFunctionKey(int number, unsigned modifiers, bool modifierNumbering,
                    std::vector<uint16_t>& keys) {
  if (number >= 13 && modifierNumbering) {
    // xterm and its kin describe F1..F12 with Shift as F13..F24, with Ctrl as F25..F36, with
    // Ctrl and Shift as F37..F48, with Alt as F49..F60, with Alt and Shift as F61..F63.
    static constexpr unsigned kGroup[] = {
        0, kModShift, kModCtrl, kModCtrl | kModShift, kModAlt, kModAlt | kModShift};
    int group = (number - 1) / 12;
    if (group >= static_cast<int>(std::size(kGroup))) return;
    modifiers |= kGroup[group];
    number = (number - 1) % 12 + 1;
  } else if (number >= 13) {
    // The Linux console and the VT220 family send F11..F20 for F1..F10 with Shift; F11 and
    // F12 themselves come first, so F13..F20 are Shift-F3..Shift-F10.
    if (number > 20) return;
    modifiers |= kModShift;
    number -= 10;
  }
  if (number >= 1) keys.push_back(FunctionKeyWord(number, modifiers));
}

// One key of the library as BIOS key words (none, one, or two for ESC ESC).
void PutKey(TermKey* tk, bool modifierNumbering, bool& consoleFunctionPending, int codePage,
            const TermKeyKey& k, std::vector<uint16_t>& keys) {
  auto put = [&keys](uint16_t w) {
    if (w) keys.push_back(w);
  };
  const unsigned mods = static_cast<unsigned>(k.modifiers);
  const bool consoleFunction = consoleFunctionPending;
  consoleFunctionPending = false;
  switch (k.type) {
    case TERMKEY_TYPE_UNICODE: {
      const long cp = k.code.codepoint;
      if (consoleFunction && cp >= 'A' && cp <= 'E') {
        PutFunctionKey(static_cast<int>(cp - 'A' + 1), 0, modifierNumbering, keys);
      } else if (mods & kModCtrl) {
        // Ctrl with a letter or one of @ [ \ ] ^ _ is a control character; NUL comes as
        // Ctrl-Space.
        if (cp != ' ' && (cp < 0x40 || cp > 0x7F)) return;
        auto control = static_cast<uint8_t>(cp == ' ' ? 0 : cp & 0x1F);
        if (mods & kModAlt)
          put(AltKeyWord(control));
        else if (control == 0x0A)  // LF: a line end of a paste, or Ctrl-J, is Enter
          put(TypedKeyWord(0x0D));
        else
          put(TypedKeyWord(control));  // 08h, Ctrl-H: Backspace, as most terminals mean it
      } else if (mods & kModAlt) {
        // Alt with a character beyond ASCII: the character alone.
        put(cp < 0x80 ? AltKeyWord(static_cast<uint8_t>(cp))
                      : TypedKeyWord(CodePageFromUnicode(static_cast<char32_t>(cp), codePage)));
      } else if (uint8_t b = CodePageFromUnicode(static_cast<char32_t>(cp), codePage)) {
        put(TypedKeyWord(b));
      }
      return;
    }
    case TERMKEY_TYPE_FUNCTION:
      PutFunctionKey(k.code.number, mods, modifierNumbering, keys);
      return;
    case TERMKEY_TYPE_KEYSYM: {
      EditKey edit;
      if (EditKeyOfSymbol(k.code.sym, edit)) return put(EditKeyWord(edit, mods));
      switch (k.code.sym) {
        case TERMKEY_SYM_BACKSPACE:
        case TERMKEY_SYM_DEL:
          return put((mods & kModAlt) ? AltKeyWord(0x08) : TypedKeyWord(0x08));
        case TERMKEY_SYM_TAB:
          return put((mods & kModAlt)     ? AltKeyWord(0x09)
                     : (mods & kModShift) ? uint16_t{0x0F00}
                                          : TypedKeyWord(0x09));
        case TERMKEY_SYM_ENTER:
          return put((mods & kModAlt) ? AltKeyWord(0x0D) : TypedKeyWord(0x0D));
        case TERMKEY_SYM_ESCAPE:
          // ESC ESC is Alt-Esc to the library; at a plant PC it is Esc pressed twice.
          if (mods & kModAlt) put(TypedKeyWord(0x1B));
          return put(TypedKeyWord(0x1B));
        case TERMKEY_SYM_SUSPEND:  // the Linux console describes Ctrl-Z as its Suspend key
          return put(TypedKeyWord(0x1A));
        case TERMKEY_SYM_SPACE:
          return put((mods & kModAlt) ? AltKeyWord(' ') : TypedKeyWord(' '));
        default:
          break;
      }
      // The numeric pad in application mode: its characters.
      static constexpr char kPad[] = "0123456789\r+-*/,.=";
      int pad = k.code.sym - TERMKEY_SYM_KP0;
      if (pad >= 0 && pad < static_cast<int>(sizeof kPad) - 1)
        put(TypedKeyWord(static_cast<uint8_t>(kPad[pad])));
      return;
    }
    case TERMKEY_TYPE_UNKNOWN_CSI: {
      // The Linux console's F1..F5 are ESC [ [ A..E; the library knows them only where the
      // terminal's description says TERM=linux, so they are decoded here for every terminal.
      long args[4];
      std::size_t count = std::size(args);
      unsigned long command = 0;
      if (termkey_interpret_csi(tk, &k, args, &count, &command) == TERMKEY_RES_KEY &&
          command == '[' && count == 0)
        consoleFunctionPending = true;
      return;
    }
    default:
      return;  // mouse, cursor and mode reports: nothing was asked for
  }
}

}  // namespace

void KeyDecoder::Push(std::string_view bytes) {
  pushed_.append(bytes);
  while (!bytes.empty()) {
    std::size_t taken = termkey_push_bytes(keys_, bytes.data(), bytes.size());
    if (taken == 0) break;  // no terminal sends that much at once: the rest is noise
    bytes.remove_prefix(taken);
  }
}

std::vector<uint16_t> KeyDecoder::Decode(std::string_view bytes) {
  std::vector<uint16_t> keys;
  if (!keys_) return keys;
  Push(filter_.Filter(bytes));
  for (;;) {
    TermKeyKey k;
    TermKeyResult r = termkey_getkey(keys_, &k);
    if (r == TERMKEY_RES_AGAIN) {
      // ESCs with nothing after them in the same read are Esc keys, however many (the
      // filter gives on a third at once, and so the library may hold three); any other
      // sequence cut off at the end of the read waits for the next one.
      std::size_t held = HeldBytes();
      bool onlyEsc = held <= pushed_.size() &&
                     pushed_.find_first_not_of('\x1b', pushed_.size() - held) == std::string::npos;
      if (!onlyEsc) break;
      r = termkey_getkey_force(keys_, &k);
    }
    if (r != TERMKEY_RES_KEY) break;
    PutKey(keys_, modifierNumbering_, consoleFunctionPending_, codePage_, k, keys);
  }
  // Only the bytes the library still holds are kept.
  std::size_t held = std::min(HeldBytes(), pushed_.size());
  pushed_.erase(0, pushed_.size() - held);
  return keys;
}

std::vector<uint16_t> KeyDecoder::Flush() {
  std::vector<uint16_t> keys;
  if (!keys_) return keys;
  Push(filter_.Flush());
  TermKeyKey k;
  while (HeldBytes() > 0 && termkey_getkey_force(keys_, &k) == TERMKEY_RES_KEY)
    PutKey(keys_, modifierNumbering_, consoleFunctionPending_, codePage_, k, keys);
  pushed_.clear();
  return keys;
}

}  // namespace platform
