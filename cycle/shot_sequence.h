// The shot sequence: the wait for the machine's open-MK signal, then up to three shots, each
// started, measured and regulated while the head is open and judged when it has closed.
#pragma once

#include "cycle/idle_loop.h"

namespace cycle {

// From the end of the cycle start to the storing step or the reset step.
CycleStep WaitForMkOpen();

}  // namespace cycle
