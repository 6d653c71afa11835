// Interval timer on channel 0 of the PC timer. The channel is put into rate-generator mode
// (mode 2), which counts down linearly, and its latched count is combined with the BIOS tick
// word into a 32-bit stamp in timer clocks (1/1193181.667 s): high word the low word of the
// tick count, low word the clocks elapsed since the last tick. Stamps grow by 65536 a tick
// and wrap every 65536 ticks (about 3599.6 s). At program end the channel goes back to the
// square-wave mode the BIOS expects.
#pragma once

#include <cstdint>

#include "platform/pascal/real6.h"

namespace services {

// Smallest difference between two stamps taken back to back, measured at start-up and
// subtracted from every interval.
extern int32_t& StampCost;

void TimerInit();
void TimerExit();
void SetPitRateMode();
void SetPitSquareMode();
uint32_t ReadTickStamp();
void CalibrateStampCost();
// Milliseconds between two stamps, Start taken first.
platform::Real6 ElapsedMs(uint32_t start, uint32_t stop);
platform::Real6 UnsignedToReal(uint32_t value);

}  // namespace services
