// The end of a mould cycle: the shot records built after each shot, and the storing and
// reset steps that write them and put the machine back to idle.
#pragma once

#include <cstdint>

#include "cycle/idle_loop.h"

namespace cycle {

// The last shot (1..3) whose record SaveShotRecord built in this cycle; 0 (none) from the
// idle entry. The storing step stores, sums and prints only up to it, so that a shot that
// was never made leaves no record.
extern uint8_t& LastBuiltShot;

// Builds the record of the current shot (1..3) into its buffer, and in print mode "After
// closing MK" saves the text screen as "D:1.SCR" .. "D:3.SCR" for printing at the end of
// the cycle. Any other shot number does nothing.
void SaveShotRecord();

// The storing step (end-of-cycle telegrams with the PLC, preset counters, control log,
// totals, day log, printing); names the reset step.
CycleStep StoringStep();
// The reset step (the open-MK signal waited for, the cycle's outputs off); the idle entry
// follows.
void ResetStep();

}  // namespace cycle
