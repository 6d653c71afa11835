// printer LPT1. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Printer {
 public:
  explicit Printer(Pc&) {}
  virtual ~Printer() = default;
};

}  // namespace platform
