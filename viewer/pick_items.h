// Pick-list items and the start-up reset. (Stand-in until the module is written.)
#pragma once

namespace viewer {

void StartupReset();

}  // namespace viewer
