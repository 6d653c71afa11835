// Where the screen, the keys and the graphics really go: a terminal (ncursesw), or nothing
// (headless: keys from a script, the screen written to a file at the end).
//
// Settings (PC_ in the environment of a program):
//   KEYS             headless: the key script (syntax in key_script.h), default none
//   KEYS_END_CODE    headless program: exit code when it waits for a key the script no
//                    longer has, default 99
//   SCREEN_DUMP      headless: file the screen text is written to at the end, default
//                    screen.txt in the working directory; empty: none (and in a terminal
//                    the last screen's text is not written to it either)
//   SCREEN_ATTR_DUMP headless: file the attribute bytes are written to at the end (25 lines
//                    of 80 two-digit hex numbers), default empty: none
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/pc/key_source.h"

namespace platform {

class Pc;
class Screen;

// A test's key script has run out while the program waits for a key: the test fails at
// once instead of hanging (tests catch it where they mean to stop at a prompt).
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted()
      : std::runtime_error("the program waits for a key and the key script is empty") {}
};

// The backend is the key source of the BIOS key buffer (PollKeys, KeyStarved).
class Backend : public KeySource {
 public:
  explicit Backend(Pc& thePc) : pc_(thePc) {}
  // Shows the screen if it changed; called often from the clock, draws at most ~50 times a
  // second.
  virtual void Refresh() {}
  // The program ends with this code: restore the terminal, or write the dump.
  virtual void Shutdown(int /*exitCode*/) {}

 protected:
  Pc& pc_;
};

// The backend the PC's options ask for (terminal, headless, or the window as the display). A
// terminal that cannot be set up (no description of it, or one without cursor addressing) is a
// SettingError that names TERM.
std::unique_ptr<Backend> MakeBackend(Pc& thePc);

// The screen as text: rows 1..25 in UTF-8, each ended by "\n", blanks at the ends of the
// rows cut off (the bytes read in the screen's code page, control glyphs shown as their
// pictures, 00h as a blank).
std::string ScreenText(const Screen& screen);
// The attribute bytes: 25 lines of 80 two-digit upper-case hex numbers, no blanks.
std::string ScreenAttributeText(const Screen& screen);

}  // namespace platform
