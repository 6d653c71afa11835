// The shot sequence: the wait for the machine's open-MK signal ("MK" is the mixing head),
// then up to three shots. For each shot the collector counts it, presets the head's shot
// timer, waits the pause before shots 2 and 3 (timed from the close of the previous shot,
// or until the PLC signals "further"), starts the head, waits for it to report open,
// measures and regulates while it is open, honours the machine's early stop, and judges the
// shot when the head has closed. The cycle then ends in the storing step or the reset step.
//
// While the strobe is released during the wait, the open-MK clear block goes to the PLC
// once per cycle: bytes 0 to 13 of the transmit buffer zero, sent to the configured send
// block from data word 1 (with SINEC L1 the whole 64-byte exchange).
#pragma once

#include <cstdint>

#include "cycle/idle_loop.h"

namespace cycle {

// Tick stamp of the moment the head closed at the end of the previous shot; the pauses
// before shots 2 and 3 are counted from it.
extern uint32_t& ClosedStamp;

// From the end of the cycle start to the storing step or the reset step.
CycleStep WaitForMkOpen();

}  // namespace cycle
