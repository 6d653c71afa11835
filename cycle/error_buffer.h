// Error buffer of the current measuring pass and the warning sets. (Stand-in until the
// module is written.)
#pragma once

namespace cycle {

void ClearErrorBuffer();

}  // namespace cycle
