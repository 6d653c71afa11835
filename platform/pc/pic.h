// The interrupt controller (ports 20h/21h, one controller, request lines IRQ0..7 on
// vectors 08h..0Fh). Port 21h is the mask register (a set bit masks the line); port 20h
// takes OCW3 (0Ah: the next read of 20h gives the request register IRR, 0Bh: the in-service
// register ISR) and the non-specific end of interrupt (20h). A raised line is served at
// once when the interrupt flag is set, the line is unmasked and no line of the same or a
// higher priority is in service; otherwise it waits in IRR (one request per line: further
// raises while it waits are lost, as on the PC) and is served when that changes.
//
// The timer's period ends (IRQ0) are evaluated lazily from the PC clock: every access
// to the controller, the BIOS tick bytes, the vectors or the interrupt flag first brings the
// ticks up to now (Update), so a tick that falls while interrupts are off or IRQ0 is masked
// shows in IRR and is counted only when it is served.
#pragma once

#include <cstdint>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

class Pic : public BusDevice {
 public:
  explicit Pic(Pc& thePc);
  ~Pic() override;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // An edge on request line 0..7.
  void RaiseIrq(int line);
  // Hands the timer's period ends up to now to IRQ0 and serves what can be served.
  void Update();
  // Serves waiting requests that the flag, the mask and the priorities let through.
  void Dispatch();

  uint8_t Mask() const { return mask_; }
  void SetMask(uint8_t mask);
  uint8_t RequestRegister();
  uint8_t InServiceRegister();
  // Non-specific end of interrupt: clears the highest-priority in-service bit.
  void EndOfInterrupt();

 private:
  void TimerPeriods(int64_t count);
  int ServableLine() const;

  Pc& pc_;
  uint8_t mask_ = 0xB8;  // as DOS leaves it: timer, keyboard, IRQ2 and diskette open
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  bool readIsr_ = false;
  BusRegistration ports_;
};

// Raises a request line at the installed PC's controller.
void RaiseIrq(int line);

}  // namespace platform
