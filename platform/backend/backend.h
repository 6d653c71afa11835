// Where the screen, the keys and the graphics really go: a terminal (ncursesw) or nothing
// (headless: keys from a script, the screen dumped to a file at the end).
// (Being written: the kit and backend module fills this in.)
#pragma once

#include <memory>

namespace platform {

class Pc;

class Backend {
 public:
  explicit Backend(Pc&) {}
  virtual ~Backend() = default;
  // The program ends with this code: restore the terminal, or write the dump.
  virtual void Shutdown(int /*exitCode*/) {}
};

// The backend the machine's settings ask for (terminal or headless).
std::unique_ptr<Backend> MakeBackend(Pc& machine);

}  // namespace platform
