// Pick-list items and the start-up reset.
#pragma once

namespace viewer {

void StartupReset();

}  // namespace viewer
