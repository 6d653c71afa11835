// Where the screen, the keys and the graphics really go: a terminal (ncursesw), or nothing
// (headless: keys from a script, the screen written to a file at the end).
//
// Settings (PC_ in the environment of a program):
//   KEYS             headless: the key script (syntax in key_script.h), default none
//   KEYS_END_CODE    headless program: exit code when it waits for a key the script no
//                    longer has, default 99
//   SCREEN_DUMP      headless: file the screen text is written to at the end, default
//                    screen.txt in the working directory; empty: none
//   SCREEN_ATTR_DUMP headless: file the attribute bytes are written to at the end (25 lines
//                    of 80 two-digit hex numbers), default empty: none
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class Pc;
class Screen;

// A test's key script has run out while the program waits for a key: the test fails at
// once instead of hanging (tests catch it where they mean to stop at a prompt).
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted()
      : std::runtime_error("the program waits for a key and the key script is empty") {}
};

class Backend {
 public:
  explicit Backend(Pc& machine) : machine_(machine) {}
  virtual ~Backend() = default;

  // Moves keys typed (or due in the script) into the BIOS keyboard buffer. Called by the
  // keyboard whenever the program looks for a key.
  virtual void PollKeys() {}
  // The program waits for a key (a read, or polling longer than the set idle time) and no
  // key can come any more: a headless program writes its dump and ends with its own exit
  // code; in a test this throws KeyScriptExhausted. A terminal never starves; nor does a
  // script whose next key is still to come at a later time.
  virtual void KeyStarved() {}
  // Shows the screen if it changed; called often from the clock, draws at most ~50 times a
  // second.
  virtual void Refresh() {}
  // The program ends with this code: restore the terminal, or write the dump.
  virtual void Shutdown(int /*exitCode*/) {}

 protected:
  Pc& machine_;
};

// The backend the machine's options ask for (terminal or headless). A terminal that cannot
// be set up (no terminal description) falls back to headless.
std::unique_ptr<Backend> MakeBackend(Pc& machine);

// The screen as text: rows 1..25 in UTF-8, each ended by "\n", blanks at the ends of the
// rows cut off (code page 437 control glyphs shown as their pictures, 00h as a blank).
std::string ScreenText(const Screen& screen);
// The attribute bytes: 25 lines of 80 two-digit upper-case hex numbers, no blanks.
std::string ScreenAttributeText(const Screen& screen);

}  // namespace platform
