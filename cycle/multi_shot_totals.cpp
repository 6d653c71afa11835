/*
 * Builds the total record of a cycle from its shot records, then checks the summed weight and time
 * against bands around their set totals. It must run after the last shot's record is filled and
 * while CurrentShot still names that shot. CurrentShot is switched to the total record's number
 * for the status byte and the checks, and put back at the end.
 */
#include "cycle/multi_shot_totals.h"

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/limits.h"
#include "cycle/mould_values.h"
#include "cycle/shot_log_record.h"
#include "platform/kit/datetime.h"
#include "services/config_records.h"

namespace cycle {

namespace {
using platform::Real6;

// The total time band is four times the shot-time tolerance wide on each side, whatever
// the number of shots.
const Real6 kTotalTimeToleranceFactor(4);
const Real6 kHundred(100);

LimitBand WeightBand(const Real6& total, const Real6& percent) {
  // High first, as LimitBand orders it: 10 kg with 5 % gives 10.5 and 9.5.
  return LimitBand{total * percent / kHundred + total, total - total * percent / kHundred};
}
}  // namespace

void CheckTotalValues() {
  const uint8_t shots = CurrentShot;
  if (shots < 1 || shots > 3) return;
  ShotLogRecord& total = ShotRecords[kTotalRecordShot];
  // The copy carries over the fields that are not summed, such as the last shot's other values;
  // for a single shot it is already the complete total.
  total = ShotRecords[shots];
  if (shots > 1) {
    // The sums restart from shot 1, because the copy holds the last shot's values and would count
    // them twice.
    total.Set.ShotWeight = ShotRecords[1].Set.ShotWeight;
    total.Actual.ShotWeight = ShotRecords[1].Actual.ShotWeight;
    total.Set.ShotTime = ShotRecords[1].Set.ShotTime;
    total.Actual.ShotTime = ShotRecords[1].Actual.ShotTime;
    for (int shot = 2; shot <= shots; ++shot) {
      total.Set.ShotWeight += ShotRecords[shot].Set.ShotWeight;
      total.Actual.ShotWeight += ShotRecords[shot].Actual.ShotWeight;
      total.Set.ShotTime += ShotRecords[shot].Set.ShotTime;
      total.Actual.ShotTime += ShotRecords[shot].Actual.ShotTime;
    }
  }
  total.RecordTime = platform::kit::CurrentTime();
  // Must come before ShotStatusCode, which reads the shot number from CurrentShot.
  CurrentShot = kTotalRecordShot;
  total.StatusByte = ShotStatusCode();

  const services::ToleranceRecordType& tolerance = services::ToleranceRecord;
  const Real6 setWeight = total.Set.ShotWeight;
  const Real6 weight = total.Actual.ShotWeight;
  LimitTable.TotalWeightAlarm = WeightBand(setWeight, tolerance.WeightAlarmTolerance);
  LimitTable.TotalWeightWarning = WeightBand(setWeight, tolerance.WeightWarningTolerance);
  // Alarm and warning are tested independently, so a weight beyond both bands raises both; a
  // weight exactly on a limit raises neither.
  if (weight > LimitTable.TotalWeightAlarm.High) AddError(58);
  if (weight < LimitTable.TotalWeightAlarm.Low) AddError(59);
  if (weight > LimitTable.TotalWeightWarning.High) AddWarning(58);
  if (weight < LimitTable.TotalWeightWarning.Low) AddWarning(59);

  const Real6 setTime = total.Set.ShotTime;
  const Real6 time = total.Actual.ShotTime;
  // A tolerance of 0.2 s gives a margin of 0.8 s, so a set total of 10 s allows 9.2 to 10.8 s.
  const Real6 margin = kTotalTimeToleranceFactor * tolerance.ShotTimeTolerance;
  LimitTable.TotalTimeAlarm = LimitBand{margin + setTime, setTime - margin};
  if (time > LimitTable.TotalTimeAlarm.High) AddError(60);
  if (time < LimitTable.TotalTimeAlarm.Low) AddError(61);
  CurrentShot = shots;
}

}  // namespace cycle
