#include "services/interval_timer.h"

#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"

namespace services {

namespace {
struct IntervalTimerState {
  int32_t stampCost = 0;
  platform::ExitProcedure savedExitProc = nullptr;
};
platform::Global<IntervalTimerState> timer;

constexpr uint16_t kPicCommand = 0x20;
constexpr uint16_t kPicMask = 0x21;
constexpr uint16_t kPitChannel0 = 0x40;
constexpr uint16_t kPitControl = 0x43;

// Channel 0, low byte then high byte, the given mode, binary; count 0 means 65536.
void ProgramChannel0(uint8_t controlWord) {
  platform::Out8(kPitControl, controlWord);
  platform::Out8(kPitChannel0, 0x00);
  platform::Out8(kPitChannel0, 0x00);
}
}  // namespace

int32_t& StampCost = timer->stampCost;

void TimerInit() {
  timer->savedExitProc = platform::ExitProc;
  platform::ExitProc = TimerExit;
  SetPitRateMode();
  CalibrateStampCost();
}

void TimerExit() {
  platform::ExitProc = timer->savedExitProc;
  SetPitSquareMode();
}

void SetPitRateMode() {
  ProgramChannel0(0x34);
}

void SetPitSquareMode() {
  ProgramChannel0(0x36);
}

uint32_t ReadTickStamp() {
  platform::DisableInterrupts();
  platform::Out8(kPicCommand, 0x0A);  // the next read of port 20h gives the request register
  platform::Out8(kPitControl, 0x00);  // latch channel 0
  uint8_t requests = platform::In8(kPicCommand);
  uint8_t low = platform::In8(kPitChannel0);
  uint8_t high = platform::In8(kPitChannel0);
  uint16_t count = static_cast<uint16_t>(~(low | (high << 8)));
  uint8_t mask = platform::In8(kPicMask);
  platform::Out8(kPicMask, 0xFF);
  uint16_t ticks = platform::MemRead16(0x0040, 0x006C);
  platform::Out8(kPicMask, mask);
  platform::EnableInterrupts();
  // The counter has reloaded but the timer interrupt still waits: the BIOS has not counted
  // the tick yet, so the stamp belongs to the next one.
  if ((requests & 0x01) != 0 && count <= 0xFF) ++ticks;
  return (static_cast<uint32_t>(ticks) << 16) | count;
}

void CalibrateStampCost() {
  StampCost = 32767;
  for (int i = 0; i < 1000; ++i) {
    uint32_t a = ReadTickStamp();
    uint32_t b = ReadTickStamp();
    int32_t d = static_cast<int32_t>(b - a);
    if (d < StampCost) StampCost = d;
  }
}

platform::Real6 ElapsedMs(uint32_t start, uint32_t stop) {
  // The shot loop asks for every stamp it reads: the two constants are converted once.
  static const platform::Real6 kMsPerSecond(1000.0), kTimerHz(1193181.667);
  uint32_t d = stop - (start + static_cast<uint32_t>(StampCost));
  return UnsignedToReal(d) * kMsPerSecond / kTimerHz;
}

platform::Real6 UnsignedToReal(uint32_t value) {
  platform::Real6 r(static_cast<int32_t>(value));
  if (static_cast<int32_t>(value) < 0) r += platform::Real6(4294967296.0);
  return r;
}

}  // namespace services
