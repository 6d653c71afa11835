#include "viewer/standard_distribution.h"

#include "platform/pc/standin.h"

namespace viewer {

void RunStandardDistribution() {
  platform::StandIn("RunStandardDistribution");
}

}  // namespace viewer
