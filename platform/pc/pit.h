// PC timer channel 0 (ports 40h-43h). (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Pit {
 public:
  explicit Pit(Pc&) {}
  virtual ~Pit() = default;
};

}  // namespace platform
