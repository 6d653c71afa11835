// Closed-loop flow regulation. While a cycle runs, the DAC value of each regulated component
// whose active set flow is above 0.2 is corrected in steps: the first a first delay after
// the set flows went out, then one every interval, each by (set - measured flow) x gain /
// 1000, so that the DAC value keeps moving while the measured flow stays off the set flow.
// The reset of a head puts its after-reset DAC values out and ends its regulation.
#pragma once

#include <cstdint>

namespace machine {

// One regulation pass over both heads. A head is regulated while its regulation-allowed
// input (HeadInput5) is active and its set flows are out; with SkipCurrentHead non-zero
// the head of the running shot is left alone.
void RegulateFlows(uint8_t SkipCurrentHead);
// The after-reset DAC values of the head's (1 or 2) regulated components; clears the head's
// active set flows and flag, all of HeadsPerShot and the regulation bits of port 320h.
void ResetSetPoints(uint8_t head);
// True when shot 1's set flows of the head's (0, 1 or 2) measured and regulated components
// lie within their regulator ranges; set flows of 0.1 or less are not tested.
bool SetFlowsInRange(uint8_t head);

}  // namespace machine
