// Entries of the separately loaded units that the cycle calls from several places: the event
// journal and the warning unit. (Stand-ins until the units are written.)
#pragma once

#include <cstdint>
#include <string_view>

namespace cycle {

void RecordSystemEvent(uint8_t flag, uint16_t number, int32_t value, std::string_view source);
void SystemEventTick(uint8_t startUp);
void WarningUnitStart(uint8_t value);

}  // namespace cycle
