// The measuring pass and the shot time. Every wait loop of the cycle (idle with measuring
// allowed, the wait for the mixing head to open, the pauses between shots, the closing wait)
// makes one measuring pass a turn: a fresh error buffer, both analog cards, both flow-counter
// cards, and the actual values of every measured component on rows 19 to 22 of the process
// screen. The shot time is read on its own, from counter 2 of the head's I/O-card timer,
// which counts milliseconds down from FFFFh while the head is open.
#pragma once

#include <cstdint>

namespace cycle {

// One measuring pass.
void MeasureAndShowActualValues();
// The shot time of the head (1: I/O card 1, otherwise card 2) into the ActualValues, with
// the timer correction of the head; checked against the shot's maximum time (alarm 41 or
// 43 and ShotTimeHigh) and shown with the cycle's running total time on row 10.
void ReadShotTime(uint8_t Head);

}  // namespace cycle
