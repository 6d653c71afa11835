// text screen (video memory at B800h) and text window. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Screen {
 public:
  explicit Screen(Pc&) {}
  virtual ~Screen() = default;
};

}  // namespace platform
