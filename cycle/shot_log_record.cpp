#include "cycle/shot_log_record.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct ShotLogState {
  ShotRecordsType records;
  CycleTotalsType totals;
};
platform::Global<ShotLogState> shotLog;
}  // namespace

ShotRecordsType& ShotRecords = shotLog->records;
CycleTotalsType& CycleTotals = shotLog->totals;

}  // namespace cycle
