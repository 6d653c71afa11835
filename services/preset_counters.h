// Preset counters ("Forvalg.dat": the shots each mould may still make) and the consumption
// record ("Forbrug.dat": shot counters and the dosed weight of every component).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace services {

// Counter of mould m = 0..1999; 50000 or more: no preset limit; 0: the mould may not shoot
// while preset counters are on.
using PresetCountersType = platform::Array<uint16_t, 0, 1999>;
static_assert(sizeof(PresetCountersType) == 4000);

inline constexpr uint16_t kNoPresetLimit = 50000;

#pragma pack(push, 1)

struct ConsumptionRecordType {
  uint32_t GoodShots;
  uint32_t FaultyShots;
  platform::Array<platform::Real6, 1, 6> TotalWeight;   // kg by component, all cycles
  platform::Array<platform::Real6, 1, 6> FaultyWeight;  // kg by component, faulty cycles
  uint8_t CounterPageBytes80[31];
  platform::Array<uint16_t, 0, 1999> GoodShotsOfMould;    // wrap around
  platform::Array<uint16_t, 0, 1999> FaultyShotsOfMould;  // wrap around
  // A second set of weight totals, added in the same way, which the counter pages can reset
  // on its own.
  platform::Array<platform::Real6, 1, 6> SecondTotalWeight;
  platform::Array<platform::Real6, 1, 6> SecondFaultyWeight;
  // Advanced only while the configuration keeps the extra per-mould counters.
  platform::Array<uint16_t, 0, 1999> ExtraGoodShotsOfMould;
  platform::Array<uint16_t, 0, 1999> ExtraFaultyShotsOfMould;
  uint8_t CounterPageBytes16183[31];
};

#pragma pack(pop)

static_assert(offsetof(ConsumptionRecordType, GoodShots) == 0);
static_assert(offsetof(ConsumptionRecordType, FaultyShots) == 4);
static_assert(offsetof(ConsumptionRecordType, TotalWeight) == 8);
static_assert(offsetof(ConsumptionRecordType, FaultyWeight) == 44);
static_assert(offsetof(ConsumptionRecordType, CounterPageBytes80) == 80);
static_assert(offsetof(ConsumptionRecordType, GoodShotsOfMould) == 111);
static_assert(offsetof(ConsumptionRecordType, FaultyShotsOfMould) == 4111);
static_assert(offsetof(ConsumptionRecordType, SecondTotalWeight) == 8111);
static_assert(offsetof(ConsumptionRecordType, SecondFaultyWeight) == 8147);
static_assert(offsetof(ConsumptionRecordType, ExtraGoodShotsOfMould) == 8183);
static_assert(offsetof(ConsumptionRecordType, ExtraFaultyShotsOfMould) == 12183);
static_assert(offsetof(ConsumptionRecordType, CounterPageBytes16183) == 16183);
static_assert(sizeof(ConsumptionRecordType) == 16214);

extern PresetCountersType& PresetCounters;
// A heap block, nil until it is taken (the collector at start-up); the reader and
// AddShotConsumption take it themselves when a program has not.
extern ConsumptionRecordType*& ConsumptionRecord;
// Takes the consumption record from the heap when it is not taken yet; false when the heap
// cannot hold it.
bool TakeConsumptionRecord();

// "Forvalg.dat", 4000 bytes.
void ReadPresetFile();
void WritePresetFile();
// "Forbrug.dat", 16214 bytes.
void ReadConsumptionFile();
// Adds the cycle's component weights (all three shots) to the totals, to the faulty totals
// when Faulty, and writes the record with WriteConsumptionFile.
void AddShotConsumption(bool Faulty);
// Saves "Forbrug.dat" whole: the record, then any bytes the file held beyond it; a missing
// file is made, one that cannot be read is left as it is.
void WriteConsumptionFile();

}  // namespace services
