// The warning unit (WarningUnit). After each judged shot with warnings the cycle hands the
// shot's LoggedWarningSet over: the unit keeps it as that shot's report, notes the number
// of warnings on the process screen (row 24, column 20) and switches the warning signal to
// the machine on (flow-counter output 3). When the machine acknowledges (flow-counter input
// 4 active while the signal is on), the idle loop calls WarningIdleCall: the report window
// shows the warnings of the reported shots with their texts from "ErrText.dat" while the
// acknowledgement is held (at most 10 s), then the signal goes off and the reports are
// done with.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/pascal/checked_array.h"

namespace cycle {

struct ShotWarningReport {
  bool Present = false;
  uint32_t Warnings = 0;  // bits as in the WarningSet
  uint16_t Mould = 0;
  uint16_t Day = 0;     // DayNumber
  int32_t Seconds = 0;  // SecondsOfDay
};
// Reports of shots 1..3 and of the total (4) since the last acknowledgement.
extern platform::Array<ShotWarningReport, 1, 4>& ShotWarningReports;

// The warning codes that share a bit of the warning sets (bit 4: 5 and 37), lowest first.
std::vector<uint8_t> WarningCodesOfBit(int bit);

// At start-up (argument 1): no reports, nothing pending.
void WarningUnitStart(uint8_t value);
// Shot 1..3, or 4 for the total; leaves the LoggedWarningSet to the caller.
void ReportShotWarnings(uint8_t Shot);
void WarningIdleCall();

}  // namespace cycle
