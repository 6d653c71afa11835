// CMOS clock (ports 70h/71h). (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Cmos {
 public:
  explicit Cmos(Pc&) {}
  virtual ~Cmos() = default;
};

}  // namespace platform
