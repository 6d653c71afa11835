// graphics frame buffer. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class GraphicsDevice {
 public:
  explicit GraphicsDevice(Pc&) {}
  virtual ~GraphicsDevice() = default;
};

}  // namespace platform
