// BIOS key words of the US keyboard (scan code high, character low), as INT 16h function 0
// delivers them. The programs compare key words with these; the terminal backend makes them
// from what it decodes, and test scripts name keys with them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::kit {

inline constexpr uint16_t kKeyEsc = 0x011B;
inline constexpr uint16_t kKeyEnter = 0x1C0D;
inline constexpr uint16_t kKeyCtrlEnter = 0x1C0A;
inline constexpr uint16_t kKeyBackspace = 0x0E08;
inline constexpr uint16_t kKeyCtrlBackspace = 0x0E7F;
inline constexpr uint16_t kKeyTab = 0x0F09;
inline constexpr uint16_t kKeyShiftTab = 0x0F00;
inline constexpr uint16_t kKeySpace = 0x3920;

inline constexpr uint16_t kKeyF1 = 0x3B00, kKeyF2 = 0x3C00, kKeyF3 = 0x3D00, kKeyF4 = 0x3E00,
                          kKeyF5 = 0x3F00, kKeyF7 = 0x4100, kKeyF8 = 0x4200, kKeyF9 = 0x4300,
                          kKeyF10 = 0x4400;

inline constexpr uint16_t kKeyUp = 0x4800, kKeyDown = 0x5000, kKeyLeft = 0x4B00, kKeyRight = 0x4D00,
                          kKeyHome = 0x4700, kKeyEnd = 0x4F00, kKeyPgUp = 0x4900, kKeyPgDn = 0x5100,
                          kKeyIns = 0x5200, kKeyDel = 0x5300;
inline constexpr uint16_t kKeyCtrlLeft = 0x7300, kKeyCtrlRight = 0x7400, kKeyCtrlEnd = 0x7500,
                          kKeyCtrlPgDn = 0x7600, kKeyCtrlHome = 0x7700, kKeyCtrlPgUp = 0x8400,
                          kKeyCtrlUp = 0x8D00, kKeyCtrlDown = 0x9100;

// The keys the collector dispatches on.
inline constexpr uint16_t kKeyCtrlL = 0x260C;
inline constexpr uint16_t kKeyCtrlG = 0x2207;
inline constexpr uint16_t kKeyCtrlT = 0x1414;
inline constexpr uint16_t kKeyQ = 0x1071;

// Ctrl-Y empties an entry field; Ctrl-Break (0000h) and the Ctrl-C a terminal sends for it
// (2E03h) are what the break check watches for.
inline constexpr uint16_t kKeyCtrlY = 0x1519;
inline constexpr uint16_t kKeyCtrlBreak = 0x0000;
inline constexpr uint16_t kKeyCtrlC = 0x2E03;

// F1..F12 plain, with Shift, with Ctrl, with Alt (n = 1..12; 0 for other n).
constexpr uint16_t FKey(int n) {
  return n >= 1 && n <= 10 ? uint16_t((0x3A + n) << 8) : n == 11 ? 0x8500 : n == 12 ? 0x8600 : 0;
}
constexpr uint16_t ShiftFKey(int n) {
  return n >= 1 && n <= 10 ? uint16_t((0x53 + n) << 8) : n == 11 ? 0x8700 : n == 12 ? 0x8800 : 0;
}
constexpr uint16_t CtrlFKey(int n) {
  return n >= 1 && n <= 10 ? uint16_t((0x5D + n) << 8) : n == 11 ? 0x8900 : n == 12 ? 0x8A00 : 0;
}
constexpr uint16_t AltFKey(int n) {
  return n >= 1 && n <= 10 ? uint16_t((0x67 + n) << 8) : n == 11 ? 0x8B00 : n == 12 ? 0x8C00 : 0;
}

// Scan code of the key that carries an ASCII character on the US keyboard (0 when none).
uint8_t ScanCodeOf(char c);
// Key word of a typed character: its key's scan code and the character ('q' -> 1071h).
// Characters without a key of their own (code page 437 letters above 7Fh, typed with Alt and
// the keypad) get scan code 0.
uint16_t CharKeyWord(uint8_t c);
// Ctrl and a letter ('L' -> 260Ch); Alt and a letter or digit ('X' -> 2D00h, '1' -> 7800h).
uint16_t CtrlKey(char letter);
uint16_t AltKey(char letterOrDigit);

// Key word by name, as test scripts and settings write keys: "Esc", "Enter", "Tab",
// "Backspace", "Space", "F1".."F12", "Shift-F1", "Ctrl-F1", "Alt-F1", "Up", "Down", "Left",
// "Right", "Home", "End", "PgUp", "PgDn", "Ins", "Del", "Ctrl-Left", "Ctrl-L", "Alt-X",
// or one printable character. Case does not matter except for a single character.
// 0 when the name is unknown.
uint16_t KeyWordByName(std::string_view name);
// The name of a key word for messages ("F1", "Ctrl-L", "'q'", "key 1234h").
std::string KeyName(uint16_t keyWord);

}  // namespace platform::kit
