// Serial port (8250-type UART at 3F8h for COM1 and 2F8h for COM2). (Placeholder: being
// written.)
#pragma once

namespace platform {

class Pc;

class Uart {
 public:
  explicit Uart(Pc&) {}
  virtual ~Uart() = default;
};

}  // namespace platform
