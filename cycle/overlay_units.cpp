/*
 * The event and warning calls ignore their arguments and do nothing but pass their own names to
 * StandIn.
 */
#include "cycle/overlay_units.h"

#include "platform/pc/standin.h"

namespace cycle {

void RecordSystemEvent(uint8_t, uint16_t, int32_t, std::string_view) {
  platform::StandIn("RecordSystemEvent");
}
void SystemEventTick(uint8_t) { platform::StandIn("SystemEventTick"); }
void WarningUnitStart(uint8_t) { platform::StandIn("WarningUnitStart"); }

}  // namespace cycle
