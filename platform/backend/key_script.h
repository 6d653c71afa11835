// Key scripts: the keys a headless run types, given as text (setting KEYS).
//
// Words are separated by blanks:
//   x              a single character types that character (UTF-8, taken to code page 437)
//   "abc def"      a quoted text types each character, blanks included (\" and \\ inside)
//   Enter Esc Tab Backspace Space Shift-Tab
//   F1..F12  Shift-F1..  Ctrl-F1..  Alt-F1..
//   Up Down Left Right Home End PgUp PgDn Ins Del, also with Ctrl- or Alt- in front
//   Ctrl-A..Ctrl-Z  Alt-A..Alt-Z  Alt-0..Alt-9  Ctrl-Break (key word 0000h)
//   0x1071         a key word in hex (scan code high, character low)
//   +500ms  +2s    a time mark: the next key comes that much PC time after the one
//                  before it (+1.5s and +250us work too)
//   word*N         a key (not a text or a mark) N times over, e.g. Down*5
// Names are matched without regard to case; a single character is taken as it stands.
// Without time marks every key is typed at the start; keys that find the 15-key buffer
// full wait in the script and go in as the program makes room.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ScriptKey {
  uint16_t keyWord;
  int64_t delayNs;  // PC time after the previous key (or the start)
  bool operator==(const ScriptKey&) const = default;
};

struct KeyScriptError : std::invalid_argument {
  using std::invalid_argument::invalid_argument;
};

// Throws KeyScriptError naming the first word it cannot read.
std::vector<ScriptKey> ParseKeyScript(std::string_view text);

// The key word of a key name ("Enter", "Ctrl-F1", "Alt-X", "0x1071", "q"); 0 when unknown.
uint16_t ScriptKeyWord(std::string_view name);

}  // namespace platform
