// Where the screen, the keys and the graphics really go: a terminal (ncursesw), or nothing
// (headless: keys from a script, the screen written to a file at the end).
#pragma once

#include <memory>
#include <stdexcept>
#include <string>

namespace platform {

class Pc;

// A test's key script has run out while the program waits for a key: the test fails at
// once instead of hanging (tests catch it where they mean to stop at a prompt).
struct KeyScriptExhausted : std::runtime_error {
  KeyScriptExhausted() : std::runtime_error("the program waits for a key and the key script is empty") {}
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
  // code; in a test this throws KeyScriptExhausted. A terminal never starves.
  virtual void KeyStarved() {}
  // Shows the screen if it changed; called often from the clock, draws at most ~50 times a
  // second.
  virtual void Refresh() {}
  // The program ends with this code: restore the terminal, or write the dump.
  virtual void Shutdown(int /*exitCode*/) {}

 protected:
  Pc& machine_;
};

// The backend the machine's options ask for (terminal or headless).
std::unique_ptr<Backend> MakeBackend(Pc& machine);

}  // namespace platform
