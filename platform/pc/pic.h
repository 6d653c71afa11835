// interrupt controller (ports 20h/21h). (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Pic {
 public:
  explicit Pic(Pc&) {}
  virtual ~Pic() = default;
};

}  // namespace platform
