// The digital output port at 320h (the component select port): write only, it keeps the
// byte last written on its eight lines (reads float high).
#pragma once

#include <cstdint>

#include "platform/pc/bus.h"

namespace sim {

inline constexpr uint16_t kOutputPort = 0x320;

class OutputPortModel : public platform::BusDevice {
 public:
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  uint8_t Lines() const { return lines_; }
  bool Line(int bit) const { return (lines_ >> bit) & 1; }
  int Writes() const { return writes_; }

 private:
  uint8_t lines_ = 0;
  int writes_ = 0;
};

}  // namespace sim
