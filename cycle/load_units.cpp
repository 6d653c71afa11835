#include "cycle/load_units.h"

#include "cycle/setup/users.h"
#include "services/data_files.h"
#include "services/log_files.h"

namespace cycle {

void ControlLogLoad() {
  services::ScanControlLogs();
}
// At every load: the filter-cleaning history from "FILTER.DAT" (a missing or short file
// gives three empty records, without a message, as on a new machine), then the screens are
// locked again when codes exist and nobody is logged in.
void LoadHook() {
  if (services::ReadRecord("FILTER.DAT", &services::FilterHistory,
                           sizeof(services::FilterHistoryType)) != 0)
    services::FilterHistory = services::FilterHistoryType{};
  ApplyAccessLock();
}

}  // namespace cycle
