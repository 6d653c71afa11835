#include "platform/pc/pic.h"

#include "platform/pc/bios.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"
#include "platform/pc/pit.h"

namespace platform {

Pic::Pic(Pc& thePc) : pc_(thePc) {
  ports_ = pc_.bus.RegisterPorts(0x20, 0x21, this);
}

Pic::~Pic() = default;

uint8_t Pic::In8(uint16_t port) {
  Update();
  if (port == 0x21) return mask_;
  return readIsr_ ? isr_ : irr_;
}

void Pic::Out8(uint16_t port, uint8_t value) {
  Update();
  if (port == 0x21) {
    SetMask(value);
    return;
  }
  if ((value & 0x18) == 0x08) {
    // OCW3: bits 1-0 = 10 read IRR, 11 read ISR, 0x leaves the choice as it was.
    if (value & 0x02) readIsr_ = (value & 0x01) != 0;
  } else if ((value & 0x18) == 0x00) {
    // OCW2: 20h non-specific EOI, 6xh specific EOI of line x; rotations are not modelled.
    uint8_t command = value & 0xE0;
    if (command == 0x20) {
      EndOfInterrupt();
    } else if (command == 0x60) {
      isr_ = static_cast<uint8_t>(isr_ & ~(1u << (value & 7)));
      Dispatch();
    }
  }
  // ICW1 (bit 4 set) would start an initialisation sequence; the BIOS one stays in force.
}

void Pic::RaiseIrq(int line) {
  Update();
  irr_ = static_cast<uint8_t>(irr_ | (1u << (line & 7)));
  Dispatch();
}

void Pic::Update() {
  if (!pc_.pit) return;
  int64_t ends = pc_.pit->TakePeriodEnds();
  if (ends > 0) TimerPeriods(ends);
}

void Pic::TimerPeriods(int64_t count) {
  while (count > 0) {
    // IRR holds one request per line: ends while one waits are lost.
    if (irr_ & 0x01) return;
    irr_ |= 0x01;
    --count;
    Dispatch();
    if (irr_ & 0x01) return;
    // Served, and nothing has changed since: the rest are served the same way. The BIOS
    // tick needs no call per tick unless a program hooked the user tick.
    if (count > 0 && pc_.interrupts->Get(0x08) == kBiosTimerTick &&
        !InterruptProcAt(pc_.interrupts->Get(0x1C)) && pc_.interrupts->Enabled() &&
        !(mask_ & 0x01) && !(isr_ & 0x01)) {
      pc_.bios->CountTicks(count);
      return;
    }
  }
}

int Pic::ServableLine() const {
  uint8_t pending = static_cast<uint8_t>(irr_ & ~mask_);
  for (int line = 0; line < 8; ++line) {
    if (isr_ & (1u << line)) return -1;  // this line or a higher one is in service
    if (pending & (1u << line)) return line;
  }
  return -1;
}

void Pic::Dispatch() {
  InterruptTable& table = *pc_.interrupts;
  while (table.Enabled()) {
    int line = ServableLine();
    if (line < 0) return;
    irr_ = static_cast<uint8_t>(irr_ & ~(1u << line));
    isr_ = static_cast<uint8_t>(isr_ | (1u << line));
    uint8_t vector = static_cast<uint8_t>(0x08 + line);
    FarPointer handler = table.Get(vector);
    // The processor enters the handler with the flag clear; IRET sets it again.
    table.SetFlag(false);
    table.Call(handler);
    if (!InterruptProcAt(handler) && handler != kBiosTimerTick) {
      // The BIOS's default handler of a hardware line ends the interrupt itself.
      isr_ = static_cast<uint8_t>(isr_ & ~(1u << line));
    }
    table.SetFlag(true);
  }
}

void Pic::SetMask(uint8_t mask) {
  Update();
  mask_ = mask;
  Dispatch();
}

uint8_t Pic::RequestRegister() {
  Update();
  return irr_;
}

uint8_t Pic::InServiceRegister() {
  Update();
  return isr_;
}

void Pic::EndOfInterrupt() {
  for (int line = 0; line < 8; ++line) {
    if (isr_ & (1u << line)) {
      isr_ = static_cast<uint8_t>(isr_ & ~(1u << line));
      break;
    }
  }
  Dispatch();
}

void RaiseIrq(int line) {
  pc().pic->RaiseIrq(line);
}

}  // namespace platform
