// Starts graphics mode as the programs do: the linked driver registered, then the start
// with detection and no driver path. Returns the driver variable the start leaves.
#pragma once

#include "platform/graph/graph.h"

namespace testsupport {

inline int StartGraphics() {
  platform::graph::RegisterBgiDriver(platform::graph::LinkedDriver::EgaVga);
  int driver = platform::graph::kDetect, mode = 0;
  platform::graph::InitGraph(driver, mode, "");
  return driver;
}

}  // namespace testsupport
