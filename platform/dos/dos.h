// DOS services. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Dos {
 public:
  explicit Dos(Pc&) {}
  virtual ~Dos() = default;
};

}  // namespace platform
