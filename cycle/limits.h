// Alarm and warning limits: the bands in which every measured value of the shot in progress
// must stay, worked out before each shot from the shot's set values in the mould record and
// the tolerances of "Toleranc.dat". Every band is a high limit followed by a low limit; a
// value leaving the alarm band raises an error code, one leaving the warning band a warning.
// The totals of a multi-shot mould are filled by the total check at the end of the cycle.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace cycle {

#pragma pack(push, 1)

struct LimitBand {
  platform::Real6 High;
  platform::Real6 Low;
};

struct PressureLimitBand {
  int16_t High;  // bar
  int16_t Low;
};

struct LimitTableType {
  // Alarm bands.
  platform::Real6 ShotTimeMaximum;  // s
  platform::Real6 ShotTimeMinimum;
  platform::Array<LimitBand, 1, 6> FlowAlarm;  // g/s, by component
  platform::Array<PressureLimitBand, 1, 6> PressureAlarm;
  platform::Array<LimitBand, 1, 6> TemperatureAlarm;       // degrees C
  platform::Array<LimitBand, 1, 2> MouldTemperatureAlarm;  // mould temperatures 1, 2
  LimitBand WeightAlarm;                                   // kg
  LimitBand TotalWeightAlarm;                              // kg, multi-shot totals
  LimitBand TotalTimeAlarm;                                // s, multi-shot totals
  // Warning bands (none for the shot time and the total time).
  platform::Array<LimitBand, 1, 6> FlowWarning;
  platform::Array<PressureLimitBand, 1, 6> PressureWarning;
  platform::Array<LimitBand, 1, 6> TemperatureWarning;
  platform::Array<LimitBand, 1, 2> MouldTemperatureWarning;
  LimitBand WeightWarning;
  LimitBand TotalWeightWarning;
};

#pragma pack(pop)

static_assert(sizeof(LimitBand) == 12);
static_assert(sizeof(PressureLimitBand) == 4);
static_assert(offsetof(LimitTableType, ShotTimeMaximum) == 0);
static_assert(offsetof(LimitTableType, ShotTimeMinimum) == 6);
static_assert(offsetof(LimitTableType, FlowAlarm) == 12);
static_assert(offsetof(LimitTableType, PressureAlarm) == 84);
static_assert(offsetof(LimitTableType, TemperatureAlarm) == 108);
static_assert(offsetof(LimitTableType, MouldTemperatureAlarm) == 180);
static_assert(offsetof(LimitTableType, WeightAlarm) == 204);
static_assert(offsetof(LimitTableType, TotalWeightAlarm) == 216);
static_assert(offsetof(LimitTableType, TotalTimeAlarm) == 228);
static_assert(offsetof(LimitTableType, FlowWarning) == 240);
static_assert(offsetof(LimitTableType, PressureWarning) == 312);
static_assert(offsetof(LimitTableType, TemperatureWarning) == 336);
static_assert(offsetof(LimitTableType, MouldTemperatureWarning) == 408);
static_assert(offsetof(LimitTableType, WeightWarning) == 432);
static_assert(offsetof(LimitTableType, TotalWeightWarning) == 444);
static_assert(sizeof(LimitTableType) == 456);

// The limits of the shot in progress; zeroed whenever the tolerance file is read.
extern LimitTableType& LimitTable;

// Fills the table, except the totals, for CurrentShot (1..3) of CurrentMould; the head
// (1 or 2) picks the time offset that is added to the set time. The mould is read through
// the pager without marking the page changed.
void ComputeShotLimits(uint8_t Head);

}  // namespace cycle
