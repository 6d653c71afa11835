// PLC values and PLC event bits: the display values decoded from the end-of-cycle answer and
// the event store of the fault and message bit scans. (Storage; the routines come later.)
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "services/plc_event_file.h"

namespace machine {

// One decoded PLC display value: a Real6, or a 16-bit word in the first two bytes, as the
// value's coding in "SideConf.dat" says.
struct PlcDisplayValue {
  uint8_t Bytes[6];
};
static_assert(sizeof(PlcDisplayValue) == 6);

extern platform::Array<PlcDisplayValue, 1, 11>& PlcDisplayValues;

// The event store, kept in "PLCELAST.DAT".
extern uint16_t& PlcEventIndex;
extern platform::Array<uint8_t, 0, 19>& PreviousFaultBits;
extern platform::Array<services::PlcEventRecord, 0, 400>& PlcEventRing;
extern platform::Array<uint8_t, 0, 63>& PreviousMessageBits;

// Fills the eleven display values from the PLC receive buffer.
void DecodePlcDisplayValues();

}  // namespace machine
