// The end of a mould cycle: the shot records built after each shot, and the storing and
// reset steps that write them and put the machine back to idle.
//
// End-of-cycle telegrams with the PLC (words 16-bit, high byte first):
//   send   block = configuration byte 272, word 1, 64 bytes: the whole transmit buffer as
//          the cycle left it (0-25 the robot telegram, 0-13 zero once the open-MK clear
//          block went out; 26-63 zero)
//   fetch  block = configuration byte 273, word 1, 64 bytes into the receive buffer, whose
//          bytes 0-11 are zeroed first; bytes 40-61 are the eleven PLC display values
// With SINEC L1 the pair is one 64-byte transfer of the two buffers.
#pragma once

#include <cstdint>

#include "cycle/idle_loop.h"

namespace cycle {

inline constexpr int kCycleEndTelegramBytes = 64;
inline constexpr uint8_t kCycleEndWord = 1;

// The last shot (1..3) whose record SaveShotRecord built in this cycle; 0 (none) from the
// idle entry. The storing step stores, sums and prints only up to it, so that a shot that
// was never made leaves no record.
extern uint8_t& LastBuiltShot;

// Builds the record of the current shot (1..3) into its buffer, and in print mode "After
// closing MK" saves the text screen as "D:1.SCR" .. "D:3.SCR" for printing at the end of
// the cycle. Any other shot number does nothing.
void SaveShotRecord();

// The storing step: the end-of-cycle telegrams with the PLC, the preset counters, the
// control log, the totals of a multi-shot mould, the day log and the print of the cycle;
// names the reset step. A failed exchange is reported as system error 17 and the storing
// goes on without the PLC's display values: the records were built during the shots.
CycleStep StoringStep();
// The reset step: waits for the machine's open-MK signal to drop (pulsing I/O card 1's
// output 2 for a second when it does not), switches the cycle's outputs off; the idle
// entry follows.
void ResetStep();

}  // namespace cycle
