#include "platform/pc/interrupts.h"

#include <vector>

#include "platform/module_state.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"
#include "platform/pc/pic.h"

namespace platform {

namespace {
// The C++ interrupt procedures that have been given an address, in the order they got it.
struct InterruptProcState {
  std::vector<InterruptProcedure> procedures;
};
Global<InterruptProcState> procs;

constexpr uint16_t kFirstProcOffset = 0x0010;
constexpr uint16_t kProcOffsetStep = 0x0010;
}  // namespace

InterruptTable::InterruptTable(Pc& thePc) : pc_(thePc) {
  for (int n = 0; n < 256; ++n) table_[n] = PowerOnVector(static_cast<uint8_t>(n));
  window_ = pc_.bus.RegisterWindow(0x0000, 0x400, this);
}

InterruptTable::~InterruptTable() = default;

FarPointer InterruptTable::PowerOnVector(uint8_t vector) {
  if (vector == 0x08) return kBiosTimerTick;
  // The BIOS services and hardware lines point into the ROM; the DOS vectors were set by
  // DOS (its own code is not modelled, so they come back at once); the rest are nil.
  if (vector < 0x20) return kBiosDummyReturn;
  if (vector < 0x30) return FarPointer{static_cast<uint16_t>(0x0100 + vector * 4), 0x0070};
  return FarPointer{};
}

void InterruptTable::Set(uint8_t vector, FarPointer address) {
  // Ticks that fell before the change still go to the old handler.
  if (pc_.pic) pc_.pic->Update();
  table_[vector] = address;
}

void InterruptTable::SetEnabled(bool enabled) {
  if (pc_.pic) pc_.pic->Update();
  enabled_ = enabled;
  if (enabled_ && pc_.pic) pc_.pic->Dispatch();
}

void InterruptTable::Call(FarPointer address) {
  if (InterruptProcedure p = InterruptProcAt(address)) {
    p();
  } else if (address == kBiosTimerTick) {
    // The BIOS tick: count, the user tick hook (vector 1Ch), end of interrupt.
    if (pc_.bios) pc_.bios->CountTicks(1);
    if (InterruptProcedure hook = InterruptProcAt(table_[0x1C])) hook();
    if (pc_.pic) pc_.pic->EndOfInterrupt();
  }
}

uint8_t InterruptTable::Read(uint32_t address) {
  const FarPointer& p = table_[(address >> 2) & 0xFF];
  uint16_t word = (address & 2) ? p.segment : p.offset;
  return static_cast<uint8_t>((address & 1) ? word >> 8 : word & 0xFF);
}

void InterruptTable::Write(uint32_t address, uint8_t value) {
  FarPointer p = table_[(address >> 2) & 0xFF];
  uint16_t& word = (address & 2) ? p.segment : p.offset;
  word = (address & 1) ? static_cast<uint16_t>((word & 0x00FF) | (value << 8))
                       : static_cast<uint16_t>((word & 0xFF00) | value);
  Set(static_cast<uint8_t>((address >> 2) & 0xFF), p);
}

void DisableInterrupts() {
  pc().interrupts->SetEnabled(false);
}
void EnableInterrupts() {
  pc().interrupts->SetEnabled(true);
}
bool InterruptsEnabled() {
  return pc().interrupts->Enabled();
}

FarPointer GetIntVec(uint8_t vector) {
  return pc().interrupts->Get(vector);
}
void SetIntVec(uint8_t vector, FarPointer address) {
  pc().interrupts->Set(vector, address);
}

FarPointer InterruptProcAddress(InterruptProcedure procedure) {
  std::vector<InterruptProcedure>& list = procs->procedures;
  std::size_t i = 0;
  while (i < list.size() && list[i] != procedure) ++i;
  if (i == list.size()) list.push_back(procedure);
  return FarPointer{static_cast<uint16_t>(kFirstProcOffset + i * kProcOffsetStep),
                    kInterruptProcSegment};
}

InterruptProcedure InterruptProcAt(FarPointer address) {
  if (address.segment != kInterruptProcSegment || address.offset < kFirstProcOffset) return nullptr;
  uint16_t rel = static_cast<uint16_t>(address.offset - kFirstProcOffset);
  if (rel % kProcOffsetStep != 0) return nullptr;
  std::size_t i = rel / kProcOffsetStep;
  return i < procs->procedures.size() ? procs->procedures[i] : nullptr;
}

void CallInterrupt(uint8_t vector) {
  InterruptTable& t = *pc().interrupts;
  t.Call(t.Get(vector));
}

}  // namespace platform
