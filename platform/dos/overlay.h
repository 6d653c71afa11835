// overlay manager. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Overlay {
 public:
  explicit Overlay(Pc&) {}
  virtual ~Overlay() = default;
};

}  // namespace platform
