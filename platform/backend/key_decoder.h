// Key words of the US keyboard as the BIOS delivers them (scan code high, character low;
// the constants are in platform/kit/keys.h) with modifiers, and the decoder that turns the
// bytes a terminal sends (its key sequences, UTF-8) into them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct TermKey;

namespace platform {

// Modifier bits, as xterm numbers them (its parameter is 1 + these bits).
inline constexpr unsigned kModShift = 1;
inline constexpr unsigned kModAlt = 2;
inline constexpr unsigned kModCtrl = 4;

enum class EditKey { Up, Down, Left, Right, Home, End, PgUp, PgDn, Ins, Del };

// F1..F12 with modifiers; Alt wins over Ctrl over Shift, as in the BIOS.
uint16_t FunctionKeyWord(int number, unsigned modifiers);
// The cursor and editing keys with modifiers (Shift gives the plain key).
uint16_t EditKeyWord(EditKey key, unsigned modifiers);
// The key word of a typed code page 437 character: printable ASCII with the scan code of its
// key, control characters as their Ctrl keys (0Dh Enter, 1Bh Esc, 08h Backspace, 09h Tab),
// other characters with scan code 0, as entered on the numeric pad.
uint16_t TypedKeyWord(uint8_t character);
// Alt with the key of an ASCII character (letters, digits, punctuation, Space, Enter,
// Backspace, Tab, Esc); 0 when the keyboard has no such key.
uint16_t AltKeyWord(uint8_t character);

// The bytes of a terminal's input that the key library may see. A control sequence no key
// sends (one with intermediate bytes, with parameters longer than any key's, a terminal's
// report with a private marker in front, a CSI u or ~ without its first number, a bare CSI M
// that heads a mouse report, a device control or operating-system string) is dropped whole, and so
// are bytes that are no well-formed UTF-8; keys (characters, ESC with one character, ESC ESC, the
// CSI and SS3 keys) pass as they came. A sequence cut off at the end of a read is held until the
// next one.
class KeySequenceFilter {
 public:
  // The bytes of one read, as the library may take them.
  std::string Filter(std::string_view bytes);
  // The rest of a sequence never came: an introducer alone ("ESC [", "ESC O", ...) is
  // given on as Alt with its character, a string that never ended as Alt with its
  // introducer's character and the keys typed after it; any other sequence is dropped.
  std::string Flush();
  bool Holding() const { return !held_.empty(); }

 private:
  enum class State : uint8_t { Ground, Escape, Csi, Ss3, String, StringEscape, Utf8 };
  void Byte(uint8_t b, std::string& out);
  void Start(uint8_t b, std::string& out);
  void Drop();

  State state_ = State::Ground;
  std::string held_;                          // the sequence so far, not yet given on
  int parameterBytes_ = 0;                    // of the CSI being read
  bool intermediate_ = false;                 // the CSI has a byte no key's has
  bool report_ = false;                       // the CSI has a private marker in front
  bool leadDigit_ = false;                    // its parameters begin with a digit
  int utf8Left_ = 0;                          // continuation bytes still to come
  uint8_t utf8Low_ = 0x80, utf8High_ = 0xBF;  // the range of the next continuation byte
};

// Decodes a terminal's input through the terminal's own description (terminfo, by the
// terminal library libtermkey), so the Linux console, tmux, screen and xterm give the same
// BIOS key words. Bytes of one read go in together: an ESC with nothing after it in the same
// read is the Esc key; a sequence cut off at the end of the read is kept and completed by
// the next one. Whatever the bytes, the library sees only what KeySequenceFilter lets on.
class KeyDecoder {
 public:
  // terminal: its name as TERM gives it; an unknown one gets the common VT and xterm forms.
  // Characters typed beyond ASCII become bytes of the code page the program's screen shows.
  explicit KeyDecoder(std::string_view terminal, int codePage = 437);
  ~KeyDecoder();
  KeyDecoder(const KeyDecoder&) = delete;
  KeyDecoder& operator=(const KeyDecoder&) = delete;

  std::vector<uint16_t> Decode(std::string_view bytes);
  // Takes what is held back as it stands (the rest of a sequence never came).
  std::vector<uint16_t> Flush();
  bool Holding() const;

 private:
  std::size_t HeldBytes() const;
  void Push(std::string_view bytes);

  TermKey* keys_ = nullptr;
  KeySequenceFilter filter_;
  bool modifierNumbering_ = false;       // F13 and above are F1..F12 with modifiers (xterm)
  bool consoleFunctionPending_ = false;  // ESC [ [ came: A..E are F1..F5
  std::string pushed_;                   // the bytes the library still holds, at the end
  int codePage_ = 437;
};

}  // namespace platform
