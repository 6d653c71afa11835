#include "machine/flow_regulation.h"

#include "platform/pc/standin.h"

namespace machine {

void ResetSetPoints(uint8_t) { platform::StandIn("ResetSetPoints"); }

}  // namespace machine
