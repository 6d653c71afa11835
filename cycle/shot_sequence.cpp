#include "cycle/shot_sequence.h"

#include "platform/pc/standin.h"

namespace cycle {

CycleStep WaitForMkOpen() {
  platform::StandIn("WaitForMkOpen");
  // The cycle is given up without storing, as when a new strobe comes.
  return CycleStep::Reset;
}

}  // namespace cycle
