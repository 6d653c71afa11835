// BIOS keyboard buffer. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Keyboard {
 public:
  explicit Keyboard(Pc&) {}
  virtual ~Keyboard() = default;
};

}  // namespace platform
