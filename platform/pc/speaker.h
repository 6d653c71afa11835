// PC speaker with a log of tones. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Speaker {
 public:
  explicit Speaker(Pc&) {}
  virtual ~Speaker() = default;
};

}  // namespace platform
