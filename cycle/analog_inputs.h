// Analog inputs of the two head I/O cards: temperatures and pressures of the components,
// smoothed by a moving mean over the last readings of each channel. (Being written: only
// the clearing that the configuration load needs is here now.)
#pragma once

namespace cycle {

// Empties the sample rings of both cards and raises each averaging count of the
// configuration in memory to at least 2 (the file is not changed).
void ClearAnalogBuffers();

}  // namespace cycle
