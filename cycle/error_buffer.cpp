#include "cycle/error_buffer.h"

#include "platform/pc/standin.h"

namespace cycle {

void ClearErrorBuffer() { platform::StandIn("ClearErrorBuffer"); }

}  // namespace cycle
