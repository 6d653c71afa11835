#include "cycle/analog_inputs.h"

#include "platform/pc/standin.h"
#include "services/config_records.h"

namespace cycle {

void ClearAnalogBuffers() {
  platform::StandIn("ClearAnalogBuffers");
  // A mean needs at least two slots of the ring.
  auto& config = services::ConfigRecord;
  if (config.SamplesChannels0To3 < 2) config.SamplesChannels0To3 = 2;
  if (config.SamplesChannels4To7 < 2) config.SamplesChannels4To7 = 2;
}

}  // namespace cycle
