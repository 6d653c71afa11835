// The interrupt vector table (0000:0000, 256 far pointers) and the processor's interrupt
// flag. The vectors start with the BIOS addresses; vector 08h is the BIOS timer tick. A C++
// interrupt procedure gets a stable synthetic address through InterruptProcAddress, so
// that a program can keep a vector, set its own and put the old one back, as on the PC.
// When a device raises a request line, the interrupt controller (pic.h) calls the procedure
// the line's vector points at (IRQ n uses vector 08h + n).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

struct FarPointer {
  uint16_t offset = 0;
  uint16_t segment = 0;
  bool operator==(const FarPointer&) const = default;
  bool IsNil() const { return offset == 0 && segment == 0; }
};

using InterruptProcedure = void (*)();

// Addresses in the BIOS ROM that the vectors hold at power-on.
inline constexpr FarPointer kBiosTimerTick{0xFEA5, 0xF000};
inline constexpr FarPointer kBiosDummyReturn{0xFF53, 0xF000};  // an IRET and nothing more
// Segment of the synthetic addresses of C++ interrupt procedures.
inline constexpr uint16_t kInterruptProcSegment = 0x1C00;

class InterruptTable : public BusDevice {
 public:
  explicit InterruptTable(Pc& thePc);
  ~InterruptTable() override;

  FarPointer Get(uint8_t vector) const { return table_[vector]; }
  void Set(uint8_t vector, FarPointer address);
  // What the vector held at power-on.
  static FarPointer PowerOnVector(uint8_t vector);

  bool Enabled() const { return enabled_; }
  // Sets the interrupt flag. Setting it serves what the controller has waiting.
  void SetEnabled(bool enabled);
  // The flag as the processor changes it on entry to a handler and at IRET.
  void SetFlag(bool enabled) { enabled_ = enabled; }

  // Runs the code at the address as an interrupt would: a C++ procedure is called; the
  // BIOS tick counts a tick and sends the end of interrupt; any other address does nothing.
  void Call(FarPointer address);

  // The table as memory at 0000:0000-03FF (offset low, offset high, segment low, high).
  uint8_t Read(uint32_t address) override;
  void Write(uint32_t address, uint8_t value) override;

 private:
  Pc& pc_;
  FarPointer table_[256];
  bool enabled_ = true;
  BusRegistration window_;
};

// The interrupt flag of the installed PC (CLI / STI / IF).
void DisableInterrupts();
void EnableInterrupts();
bool InterruptsEnabled();

// Interrupt vector get and set (the DOS services 35h and 25h).
FarPointer GetIntVec(uint8_t vector);
void SetIntVec(uint8_t vector, FarPointer address);

// The address of a C++ interrupt procedure: the same procedure always gets the same
// address during a run, and different procedures get different ones.
FarPointer InterruptProcAddress(InterruptProcedure procedure);
// The procedure at an address made by InterruptProcAddress, else nullptr.
InterruptProcedure InterruptProcAt(FarPointer address);

// Calls what the vector points at, as INT n or a chained handler would.
void CallInterrupt(uint8_t vector);

}  // namespace platform
