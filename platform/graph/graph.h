// The graphics device of the PC: the 16-colour frame buffer that the graphics modes draw
// into. The PC holds one; a program that never switches to graphics leaves it unused.
#pragma once

namespace platform {

class Pc;

class GraphicsDevice {
 public:
  explicit GraphicsDevice(Pc&) {}
  virtual ~GraphicsDevice() = default;
};

}  // namespace platform
