#include "cycle/limits.h"

#include "cycle/cycle_variables.h"
#include "platform/module_state.h"
#include "services/config_records.h"
#include "services/mould_pager.h"

namespace cycle {

namespace {

using platform::Real6;

platform::Global<LimitTableType> limitTable;

// The band X +- p %, high first, worked in the order the collector always has.
LimitBand PercentBand(const Real6& centre, const Real6& percent) {
  return {centre * percent / Real6(100) + centre, centre - centre * percent / Real6(100)};
}

// A pressure limit as a 16-bit bar value, cut towards zero. A set pressure and tolerance
// far enough out would wrap the 16 bits and raise false alarms, so the limit stops at the
// ends of the range.
int16_t PressureLimit(const Real6& limit) {
  if (limit > Real6(32767)) return 32767;
  if (limit < Real6(-32768)) return -32768;
  return static_cast<int16_t>(platform::Trunc(limit));
}

PressureLimitBand PressureBand(int16_t setPressure, const Real6& percent) {
  const Real6 p = setPressure;
  return {PressureLimit(p * percent / Real6(100) + p), PressureLimit(p - p * percent / Real6(100))};
}

}  // namespace

LimitTableType& LimitTable = limitTable.get();

void ComputeShotLimits(uint8_t Head) {
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  const services::ShotBlock& block = mould.Shot(CurrentShot);
  const services::ToleranceRecordType& tolerance = services::ToleranceRecord;
  const Real6 offset = services::SystemRecord.HeadTimeOffset[Head == 1 ? 1 : 2];
  LimitTableType& limits = LimitTable;

  // The shot time band is in seconds around the set time plus the head's offset.
  const Real6 time = block.SetShotTime + offset;
  limits.ShotTimeMaximum = time + tolerance.ShotTimeTolerance;
  limits.ShotTimeMinimum = time - tolerance.ShotTimeTolerance;

  for (int k = 1; k <= 6; ++k) {
    limits.FlowAlarm[k] = PercentBand(block.SetFlow[k], tolerance.FlowAlarmTolerance);
    limits.FlowWarning[k] = PercentBand(block.SetFlow[k], tolerance.FlowWarningTolerance);
  }
  for (int k = 1; k <= 6; ++k) {
    limits.PressureAlarm[k] = PressureBand(block.SetPressure[k], tolerance.PressureAlarmTolerance);
    limits.PressureWarning[k] =
        PressureBand(block.SetPressure[k], tolerance.PressureWarningTolerance);
  }
  // The component temperatures are the same for every mould and shot.
  for (int k = 1; k <= 6; ++k) {
    const Real6 set = tolerance.SetTemperature[k];
    limits.TemperatureAlarm[k] = PercentBand(set, tolerance.TemperatureAlarmTolerance);
    limits.TemperatureWarning[k] = PercentBand(set, tolerance.TemperatureWarningTolerance);
  }
  const Real6 mouldTemperature[3] = {0, mould.SetMouldTemperature1, mould.SetMouldTemperature2};
  for (int m = 1; m <= 2; ++m) {
    limits.MouldTemperatureAlarm[m] =
        PercentBand(mouldTemperature[m], tolerance.MouldTemperatureAlarmTolerance);
    limits.MouldTemperatureWarning[m] =
        PercentBand(mouldTemperature[m], tolerance.MouldTemperatureWarningTolerance);
  }

  // The weight centre grows with the share of the offset in the shot time. A set time that
  // cancels the offset leaves no centre: the weight bands are then as wide as a Real goes.
  if (time.IsZero()) {
    limits.WeightAlarm = {Real6::Max(), -Real6::Max()};
    limits.WeightWarning = {Real6::Max(), -Real6::Max()};
    return;
  }
  const Real6 weight = offset / time * block.SetShotWeight + block.SetShotWeight;
  limits.WeightAlarm = PercentBand(weight, tolerance.WeightAlarmTolerance);
  limits.WeightWarning = PercentBand(weight, tolerance.WeightWarningTolerance);
}

}  // namespace cycle
