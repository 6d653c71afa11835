#include "machine/plc_values.h"

#include "platform/pc/module_state.h"
#include "platform/pc/standin.h"

namespace machine {

namespace {
struct PlcValuesState {
  platform::Array<PlcDisplayValue, 1, 11> displayValues;
  uint16_t eventIndex = 0;
  platform::Array<uint8_t, 0, 19> previousFaultBits;
  platform::Array<services::PlcEventRecord, 0, 400> eventRing;
  platform::Array<uint8_t, 0, 63> previousMessageBits;
};
platform::Global<PlcValuesState> plcValues;
}  // namespace

platform::Array<PlcDisplayValue, 1, 11>& PlcDisplayValues = plcValues->displayValues;
uint16_t& PlcEventIndex = plcValues->eventIndex;
platform::Array<uint8_t, 0, 19>& PreviousFaultBits = plcValues->previousFaultBits;
platform::Array<services::PlcEventRecord, 0, 400>& PlcEventRing = plcValues->eventRing;
platform::Array<uint8_t, 0, 63>& PreviousMessageBits = plcValues->previousMessageBits;

void DecodePlcDisplayValues() { platform::StandIn("DecodePlcDisplayValues"); }

}  // namespace machine
