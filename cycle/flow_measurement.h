// Flow measurement and shot weight. (Storage of the component weights of the cycle; the
// measuring routines come later.)
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace cycle {

// Weights in kg of the cycle by [component 1..6][shot 1..3]; the three shots of one
// component lie next to each other. Cleared when the strobe starts a cycle.
using ComponentWeightTableType = platform::Array<platform::Array<platform::Real6, 1, 3>, 1, 6>;
static_assert(sizeof(ComponentWeightTableType) == 108);

extern ComponentWeightTableType& ComponentWeightTable;

// The measured values of the current measuring pass, zeroed at start-up. The shot time
// stands before the shot weight here; the log record has the weight first.
#pragma pack(push, 1)
struct ActualValuesRecord {
  uint16_t Position;
  platform::Real6 ShotTime;                            // s
  platform::Real6 ShotWeight;                          // kg
  platform::Array<platform::Real6, 1, 6> Flow;         // g/s
  platform::Array<platform::Real6, 1, 6> Percentage;   // %
  platform::Array<int16_t, 1, 6> Pressure;             // bar
  platform::Array<platform::Real6, 1, 6> Temperature;  // degrees C
  platform::Array<platform::Real6, 1, 2> MouldTemperature;
};
#pragma pack(pop)
static_assert(offsetof(ActualValuesRecord, ShotTime) == 2);
static_assert(offsetof(ActualValuesRecord, ShotWeight) == 8);
static_assert(offsetof(ActualValuesRecord, Flow) == 14);
static_assert(offsetof(ActualValuesRecord, Percentage) == 50);
static_assert(offsetof(ActualValuesRecord, Pressure) == 86);
static_assert(offsetof(ActualValuesRecord, Temperature) == 98);
static_assert(offsetof(ActualValuesRecord, MouldTemperature) == 134);
static_assert(sizeof(ActualValuesRecord) == 146);

extern ActualValuesRecord& ActualValues;

}  // namespace cycle
