// interrupt vector table and the interrupt flag. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class InterruptTable {
 public:
  explicit InterruptTable(Pc&) {}
  virtual ~InterruptTable() = default;
};

}  // namespace platform
