#include "cycle/cycle_end.h"

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/shot_log_record.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/set_flow_output.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pc/standin.h"
#include "services/config_records.h"
#include "services/log_files.h"

namespace cycle {

namespace {
struct CycleEndState {
  uint8_t lastBuiltShot = 0;
};
platform::Global<CycleEndState> cycleEnd;
}  // namespace

uint8_t& LastBuiltShot = cycleEnd->lastBuiltShot;

void SaveShotRecord() {
  const uint8_t shot = CurrentShot;
  if (shot < 1 || shot > 3) return;
  BuildLogRecord(ShotRecords[shot]);
  LastBuiltShot = shot;
  if (services::SystemRecord.PrintMode == services::kPrintAfterClosing)
    services::SaveScreenToFile("D:" + std::to_string(shot) + ".SCR");
}

CycleStep StoringStep() {
  platform::StandIn("StoringStep");
  IdleTimer = platform::kit::CurrentTime();
  ClearLoggedWarnings();
  return CycleStep::Reset;
}

void ResetStep() {
  platform::StandIn("ResetStep");
  // The cycle's outputs back in their idle state.
  machine::SetFlowCardOutput2(false);
  machine::SetIoOutput2(false);
  machine::SetIoOutput1(false);
  machine::SetFlowCardOutput6(false);
  machine::SetFlowCardOutput5(true);
  machine::SetFlowCardOutput4(false);
  machine::SetFlowCardOutput7(false);
  machine::SetIoOutput3(false);
  CycleEngaged = 0;
  machine::ComponentPortShadow = 0;
  machine::OutputComponentMask(0);
  SkipScreenPrint = 0;
}

}  // namespace cycle
