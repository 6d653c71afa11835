#include "cycle/cycle_end.h"

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "services/config_records.h"
#include "services/log_files.h"

namespace cycle {

void SaveShotRecord() {
  const uint8_t shot = CurrentShot;
  if (shot < 1 || shot > 3) return;
  BuildLogRecord(ShotRecords[shot]);
  if (services::SystemRecord.PrintMode == services::kPrintAfterClosing)
    services::SaveScreenToFile("D:" + std::to_string(shot) + ".SCR");
}

}  // namespace cycle
