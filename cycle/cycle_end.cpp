#include "cycle/cycle_end.h"

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/interactive_units.h"
#include "cycle/multi_shot_totals.h"
#include "cycle/overlay_units.h"
#include "cycle/plc_communication.h"
#include "cycle/printer_output.h"
#include "cycle/process_screen.h"
#include "cycle/shot_log_record.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "machine/sinec_l1.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "services/config_records.h"
#include "services/log_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace {
struct CycleEndState {
  uint8_t lastBuiltShot = 0;
};
platform::Global<CycleEndState> cycleEnd;

using services::VariantText;

const VariantText kSavingPresetCounter = {"Saving presetcounter", "Salvando pres. cont."};
const VariantText kStoringControlLog = {"Storing Ctrl log data on disk",
                                        "Almacenando datos His. en Dis"};
const VariantText kShowSumValues = {"Show sum values", "Show sum values"};
const VariantText kStoringDayLog = {"Storing display in datalogger",
                                    "Almacenando en Historico     "};
const VariantText kPrinter = {"Printer", "Impri. "};
const VariantText kPrintingProfile = {"Printing profile", "Imprimiendo conf"};
const VariantText kWaitingForMkOff = {"Waiting for \"open MK\" to go off",
                                      "Apertura MK fuera de tiempo    "};
const VariantText kResettingOutputs = {"Resetting outputs", "Borrando  outputs"};

constexpr uint8_t kExchangeFailed = 17;
// Polls of the open-MK input before it counts as stuck on.
constexpr uint16_t kOpenMkPolls = 50000;
constexpr unsigned kOpenMkSettleMs = 100;
constexpr unsigned kStuckPulseMs = 1000;

// The end-of-cycle exchange; false when a telegram failed.
bool ExchangeWithPlc() {
  const services::ConfigRecordType& config = services::ConfigRecord;
  for (int i = 0; i < 12; ++i) machine::PlcReceiveBuffer[i] = 0;
  if (config.PlcProtocol == services::kProtocol3964R)
    return machine::PlcSend(config.PlcSendBlock, kCycleEndWord, kCycleEndTelegramBytes) &&
           machine::PlcFetch(config.PlcPositionBlock, kCycleEndWord, kCycleEndTelegramBytes);
  if (config.PlcProtocol == services::kProtocolSinecL1)
    return machine::SinecL1Transfer(kCycleEndTelegramBytes);
  return true;
}

bool SeparateParts() {
  return services::MouldRecordOf(CurrentMould, 0, services::MouldPages).SeparateParts != 0;
}

// The totals of a multi-shot mould whose shots are not separate parts, with the warnings
// of the cycle reported for the total record.
void StoreTotals() {
  ShowStatusText(kShowSumValues());
  CheckTotalValues();
  if (machine::FlowCardInput1() && WarningSet != 0) AccumulateWarnings();
  if (LoggedWarningSet != 0) ReportShotWarnings(kTotalRecordShot);
  ShotRecords[kTotalRecordShot].LoggedWarningSet = LoggedWarningSet;
}

void PrintCycle(bool separateParts) {
  const uint8_t mode = services::SystemRecord.PrintMode;
  // A key already waiting (an Esc a system error put back for the key dispatcher) is not
  // the operator's abort.
  if (SkipScreenPrint == 0 && mode == services::kPrintAfterClosing) {
    ShowStatusText(kPrinter());
    NoteKeysBeforePrint();
    if (PrintSavedScreens()) FinishPage();
  }
  if (mode == services::kPrintProfiles) {
    ShowStatusText(kPrintingProfile());
    NoteKeysBeforePrint();
    PrintProfile(1);
    if (CurrentShot > 1) PrintProfile(2);
    if (CurrentShot > 2) PrintProfile(3);
    if (CurrentShot > 1 && !separateParts) PrintProfile(kTotalRecordShot);
  }
}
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
  const services::ConfigRecordType& config = services::ConfigRecord;
  // 1. The end-of-cycle exchange. When it fails the display values stay as they were, and
  // the storing goes on: the records of the cycle are built already.
  if (config.PlcPresent != 0 && CommunicateWithPlc(kExchangeFailed, ExchangeWithPlc)) {
    machine::DecodePlcDisplayValues();
    ProcessScreenHook();
  }
  // 2. to 4. Preset counters, the idle timer, the control log.
  if (config.PresetCountersKept != 0) {
    ShowStatusText(kSavingPresetCounter());
    services::WritePresetFile();
  }
  IdleTimer = platform::kit::CurrentTime();
  ShowStatusText(kStoringControlLog());
  services::WriteControlLog();

  // Only shots whose records were built this cycle are summed, stored and printed.
  const bool stored = LastBuiltShot != 0;
  if (stored) CurrentShot = LastBuiltShot;
  const bool separateParts = SeparateParts();
  // 5. and 6. Totals and the day log.
  if (stored && CycleEngaged != 0 && config.MultiShotMoulds != 0 && !separateParts) StoreTotals();
  if (stored && CycleEngaged != 0 && config.DayLogOn != 0) {
    ShowStatusText(kStoringDayLog());
    services::AppendShotLog();
  }
  // 7. and 8.
  ClearLoggedWarnings();
  if (CycleEngaged == 0) return CycleStep::Reset;
  // 9. and 10. The print of the cycle.
  if (stored) PrintCycle(separateParts);
  return CycleStep::Reset;
}

void ResetStep() {
  const services::ConfigRecordType& config = services::ConfigRecord;
  const bool pauseEndedByPlc = config.PauseBeforeNextShot != 0;
  if (CycleEngaged != 0) {
    ShowStatusText(kWaitingForMkOff());
    platform::kit::Delay(kOpenMkSettleMs);
    // Without a head of the cycle there is no open-MK input to wait for.
    if (CurrentHead != 0) {
      uint16_t polls = kOpenMkPolls;
      do {
        --polls;
      } while (machine::OpenMixingHeadInput(CurrentHead) && polls != 0);
      if (polls == 0) {
        if (!pauseEndedByPlc) machine::SetIoOutput2(true);
        platform::kit::Delay(kStuckPulseMs);
      }
    }
  }
  ShowStatusText(kResettingOutputs());
  if (!pauseEndedByPlc) machine::SetIoOutput2(false);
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
