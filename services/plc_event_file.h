// The PLC event file "PLCELAST.DAT": the ring of the last 401 PLC fault and message events,
// its index and the fault and message images of the last scan that found a change, so that
// the event history and the comparison base survive a restart. One record of 4898 bytes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace services {

#pragma pack(push, 1)

// One PLC fault or message bit that came or went.
struct PlcEventRecord {
  uint16_t Code;        // 1000 + n for fault bit n, 2000 + n for message bit n
  uint16_t SecondWord;  // not written by the scan; keeps what the slot held
  uint8_t Came;         // 1 the bit is now set, 0 it went
  uint8_t Type;         // 0 fault bits 1..64, 1 fault bits 65..160, 3 message bits
  uint16_t Day;         // DayNumber of the scan
  int32_t Seconds;      // SecondsOfDay of the scan
};

// The whole store as it lies in the file.
struct PlcEventStoreType {
  uint16_t PlcEventIndex;  // next slot to write, 0..400
  platform::Array<uint8_t, 0, 19> PreviousFaultBits;
  platform::Array<PlcEventRecord, 0, 400> PlcEventRing;
  platform::Array<uint8_t, 0, 63> PreviousMessageBits;
};

#pragma pack(pop)

static_assert(offsetof(PlcEventRecord, Code) == 0);
static_assert(offsetof(PlcEventRecord, SecondWord) == 2);
static_assert(offsetof(PlcEventRecord, Came) == 4);
static_assert(offsetof(PlcEventRecord, Type) == 5);
static_assert(offsetof(PlcEventRecord, Day) == 6);
static_assert(offsetof(PlcEventRecord, Seconds) == 8);
static_assert(sizeof(PlcEventRecord) == 12);

static_assert(offsetof(PlcEventStoreType, PlcEventIndex) == 0);
static_assert(offsetof(PlcEventStoreType, PreviousFaultBits) == 2);
static_assert(offsetof(PlcEventStoreType, PlcEventRing) == 22);
static_assert(offsetof(PlcEventStoreType, PreviousMessageBits) == 4834);
static_assert(sizeof(PlcEventStoreType) == 4898);

inline constexpr uint16_t kPlcEventSlots = 401;

// Reads "PLCELAST.DAT" into PlcEventIndex, PreviousFaultBits, PlcEventRing and
// PreviousMessageBits (machine/plc_values.h): up to six attempts, a tone after each failed
// one; then an empty store, the message and the wait for Enter.
void ReadPlcEventFile();
// Writes the four variables to "PLCELAST.DAT".
void WritePlcEventFile();

}  // namespace services
