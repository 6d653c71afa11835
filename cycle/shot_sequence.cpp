#include "cycle/shot_sequence.h"

#include "cycle/analog_inputs.h"
#include "cycle/control_log_sampling.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/key_dispatcher.h"
#include "cycle/limits.h"
#include "cycle/measuring_pass.h"
#include "cycle/mould_values.h"
#include "cycle/overlay_units.h"
#include "cycle/plc_communication.h"
#include "cycle/position_table.h"
#include "cycle/process_screen.h"
#include "machine/flow_cards.h"
#include "machine/flow_regulation.h"
#include "machine/io_cards.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "machine/sinec_l1.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pascal/real6.h"
#include "services/config_records.h"
#include "services/interval_timer.h"
#include "services/log_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace {

using platform::Real6;
using services::VariantText;

struct ShotSequenceState {
  uint32_t closedStamp = 0;
};
platform::Global<ShotSequenceState> shotSequence;

const VariantText kStoringControlLog = {"Storing Ctrl log data on disk",
                                        "Almacenando datos His. en Dis"};
const VariantText kWaitingForMkOpen = {"Waiting for MK open", "Esperando apert. MK"};
const VariantText kPause = {"Pause", "Pausa"};
const VariantText kWaitingForFurther = {"Waiting for further", "Esperando nuevos"};
const VariantText kWaitingForMkClosing = {"Waiting for MK closing", "Esperando cierre MK   "};
const VariantText kMkIsClosed = {"MK is closed", "MK Cerrado  "};
const VariantText kControlLogLogging = {"Ctrl log is logging data", "Ctrl reg.registrando dat"};
const VariantText kSavingConsumption = {"Saving consumption", "Salvando consumos "};

// Bytes of the open-MK clear block, from data word 1.
constexpr uint8_t kClearBlockBytes = 14;
// Alarms of a head that did not report open in time.
constexpr uint16_t kHead1DidNotOpen = 48;
constexpr uint16_t kHead2DidNotOpen = 57;
// The pause loop measures until less than this remains of the pause (ms).
const Real6 kPauseMeasuringMargin(200);
// A shot 2 or 3 is made only when its set time is above this (s).
const Real6 kShortestFollowingShot(0.02);
// Set flow of component 3 (g/s) from which flow-counter output 4 goes on.
const Real6 kComponent3Flow(0.2);
// The head's shot timer must hold more than this (counts of 0.1 ms) for a measuring pass
// in the closing wait: a pass near the end would make the shot overrun.
constexpr int32_t kLastMeasuringCount = 750;
// Polls of the head's open signal after an early-stop restart.
constexpr int32_t kRestartPolls = 10000;

const services::ConfigRecordType& Config() {
  return services::ConfigRecord;
}

services::MouldRecord CurrentMouldSetValues() {
  return services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
}

const services::ShotBlock& ShotBlockOf(const services::MouldRecord& mould, uint8_t shot) {
  return shot == 3 ? mould.Shot3 : shot == 2 ? mould.Shot2 : mould.Shot1;
}

uint16_t DidNotOpenCode(uint8_t head) {
  return head == 1 ? kHead1DidNotOpen : kHead2DidNotOpen;
}

// The head's shot timer preset for the set time of the shot, with the head's preset
// correction and time offset.
void PresetShotTimerOfHead(uint8_t head, const Real6& setTime) {
  const services::SystemRecordType& system = services::SystemRecord;
  if (head == 1)
    machine::PresetShotTimer1(setTime + system.HeadPresetCorrection[1] + system.HeadTimeOffset[1]);
  else
    machine::PresetShotTimer2(setTime + system.HeadPresetCorrection[2] + system.HeadTimeOffset[2]);
}

int32_t ShotTimerOfHead(uint8_t head) {
  return head == 1 ? machine::ReadShotTimer1() : machine::ReadShotTimer2();
}

void StartHead(uint8_t head) {
  if (head == 1)
    machine::StartShotHead1();
  else
    machine::StartShotHead2();
}

void StopHead(uint8_t head) {
  if (head == 1)
    machine::StopShotHead1();
  else
    machine::StopShotHead2();
}

// A shot given up on an alarm goes into the counters as faulty, with the weights dosed.
void CountFaultyShot() {
  if (machine::NoCountInput()) return;
  CountShot(true);
  ComputeComponentWeights();
  services::AddShotConsumption(true);
}

// The shot's record (an alarm record when EndedByAlarm is set), then the storing step.
CycleStep SaveAndStore() {
  SaveShotRecord();
  return CycleStep::Storing;
}

CycleStep FaultyShotEnd() {
  EndedByAlarm = 1;
  HandleFaultyShot();
  CountFaultyShot();
  return SaveAndStore();
}

// The open-MK clear block: the PLC learns that the robot telegram has been taken. False
// when the exchange failed (the system error is shown).
bool SendClearBlock() {
  const services::ConfigRecordType& config = Config();
  if (config.PlcPresent == 0) return true;
  for (int i = 0; i < kClearBlockBytes; ++i) machine::PlcTransmitBuffer[i] = 0;
  const auto sendClearBlock = [] {
    return machine::PlcSend(Config().PlcSendBlock, 1, kClearBlockBytes);
  };
  return ExchangeOverPlcProtocol(sendClearBlock, 12, 8);
}

// Measuring and regulating while a pause runs; false when a stop request or the
// measuring-allowed input ended it.
bool PausePass() {
  MeasureAndShowActualValues();
  SampleControlLog();
  machine::RegulateFlows(0);
  if (StopRequested(1, 0)) return false;
  return machine::FlowCardInput2();
}

// A pause given up: the shots made so far still go into the consumption.
CycleStep PauseGivenUp() {
  if (!machine::NoCountInput()) services::AddShotConsumption(false);
  return CycleStep::Storing;
}

Real6 ElapsedSinceClose() {
  return services::ElapsedMs(ClosedStamp, services::ReadTickStamp());
}

// The pause before shot 2 or 3 with the set values of that shot put out; false when it was
// given up.
bool PauseBeforeShot(const services::MouldRecord& mould) {
  const services::ConfigRecordType& config = Config();
  const uint8_t shot = CurrentShot;
  const services::ShotBlock& block = ShotBlockOf(mould, shot);
  const uint8_t head = machine::HeadsPerShot[shot];
  if ((shot == 2 ? mould.PauseOutputShot2 : mould.PauseOutputShot3) != 0)
    machine::SetFlowCardOutput2(true);
  ShowStatusText(kPause());
  if (config.Components[3].FlowMeasured != 0)
    machine::SetFlowCardOutput4(block.SetFlow[3] >= kComponent3Flow);
  if (shot == 2)
    machine::SetPointsShot2();
  else
    machine::SetPointsShot3();
  ComputeShotLimits(head);

  Real6 pause;
  if (config.PauseBeforeNextShot != 0) {
    // The PLC ends the pause with its "further" signal, however long it takes.
    ShowStatusText(kWaitingForFurther());
    machine::SetIoOutput2(true);
    do {
      if (!PausePass()) return false;
    } while (!machine::OutputBit6Clear());
    machine::SetIoOutput2(false);
  } else {
    const Real6 seconds = shot == 2 ? mould.PauseBeforeShot2 : mould.PauseBeforeShot3;
    pause = Real6(platform::Trunc(seconds * Real6(1000)));
    do {
      if (!PausePass()) return false;
    } while (!(pause - ElapsedSinceClose() < kPauseMeasuringMargin));
  }
  ClearActualShotFields();
  ShowMouldValues();
  MeasureAndShowActualValues();
  ClearErrorBuffer();
  PresetShotTimerOfHead(head, block.SetShotTime);
  // The rest of the pause without measuring, so that the shot starts on time.
  while (ElapsedSinceClose() < pause) {
  }
  return true;
}

// The closing wait's early stop: the head stopped while the machine holds input 7, and
// started again with the rest of its time when the machine still wants the shot. False
// when the head did not report open again (alarm raised, alarm record saved).
bool EarlyStop() {
  const uint8_t head = CurrentHead;
  StopHead(head);
  platform::kit::Delay(50);
  const int32_t remaining = ShotTimerOfHead(head);
  while (machine::IoCardInput7() && machine::OpenMixingHeadInput(head)) {
  }
  if (!machine::OpenMixingHeadInput(head)) return true;
  const Real6 seconds =
      Real6(remaining) / Real6(10000) + services::SystemRecord.HeadPresetCorrection[head];
  if (head == 1)
    machine::PresetShotTimer1(seconds);
  else
    machine::PresetShotTimer2(seconds);
  StartHead(head);
  int32_t counter = kRestartPolls;
  bool open;
  do {
    --counter;
    open = machine::MixingHeadOpen(head);
  } while (!open && counter > 0);
  if (counter > 0) return true;
  // The record is an alarm record: the head never opened again. The shot is not counted.
  ClearErrorBuffer();
  AddError(DidNotOpenCode(head));
  EndedByAlarm = 1;
  HandleFaultyShot();
  SaveShotRecord();
  return false;
}

// Alarms of the pass raised at least the configured number of times end the shot.
bool AlarmEndsShot() {
  return PassCount >= Config().AlarmPassesBeforeShotEnd && ErrorBuffer.ErrorInShot;
}

// Judgement of the closed head's shot; Storing when an alarm ended it, else WaitForMkOpen
// (the shot is good).
CycleStep JudgeShot() {
  const uint8_t head = CurrentHead;
  StopHead(head);
  ClosedStamp = services::ReadTickStamp();
  ShowStatusText(kMkIsClosed());
  ReadShotTime(head);
  ComputeShotWeight(head);
  if (machine::FlowCardInput1()) {
    const Real6& weight = ActualValues.ShotWeight;
    if (weight > LimitTable.WeightWarning.High) AddWarning(52);
    if (weight < LimitTable.WeightWarning.Low) AddWarning(47);
    if (WarningSet != 0) AccumulateWarnings();
    if (ActualValues.ShotTime < LimitTable.ShotTimeMinimum) {
      AddError(head == 1 ? 42 : 44);
      return FaultyShotEnd();
    }
    if (weight < LimitTable.WeightAlarm.Low) AddError(47);
    if (weight > LimitTable.WeightAlarm.High) AddError(52);
    if (ErrorBuffer.ErrorInShot) return FaultyShotEnd();
  }
  ComputeComponentWeights();
  SaveShotRecord();
  if (LoggedWarningSet != 0) ReportShotWarnings(CurrentShot);
  ClearLoggedWarnings();
  return CycleStep::WaitForMkOpen;
}

// One shot from its counting to its judgement. WaitForMkOpen names a good shot (the
// next-shot rule follows); anything else is the step the cycle goes on with.
CycleStep Shot() {
  const services::ConfigRecordType& config = Config();
  ClearFlowSums();
  PassCount = 0;
  machine::InitIoCards();
  machine::SetIoOutput3(true);
  machine::RestartCardTimers();
  platform::kit::Delay(20);
  CycleEngaged = 1;

  // Every shot of a mould of separate parts is counted (and stopped by its preset
  // counter); the shots of any other mould count once.
  const services::MouldRecord mould = CurrentMouldSetValues();
  if (mould.SeparateParts != 0) {
    if (config.PresetCountersKept != 0 && CurrentMould != kSpecialMould &&
        services::PresetCounters[CurrentMould] == 0) {
      if (CurrentShot == 1) return FaultyShotAbort(45);
      // A later shot: the record is an alarm record, and the shots made go into the
      // consumption as the good shots they were (the shot refused was never made).
      EndedByAlarm = 1;
      const CycleStep next = FaultyShotAbort(45);
      if (!machine::NoCountInput()) services::AddShotConsumption(false);
      return next;
    }
    if (!machine::NoCountInput()) CountShot(false);
  } else if (CurrentShot == 1 && !machine::NoCountInput()) {
    CountShot(false);
  }

  SelectShotHead();
  const uint8_t head = CurrentHead;
  if (head == 0) return CycleStep::Storing;
  if (CurrentShot == 1) {
    PresetShotTimerOfHead(head, mould.Shot1.SetShotTime);
  } else if (config.MultiShotMoulds != 0) {
    if (!PauseBeforeShot(mould)) return PauseGivenUp();
  }

  machine::SetFlowCardOutput2(false);
  StartHead(head);
  ClearFlowSums();
  PassCount = 0;
  int32_t openWait = platform::Trunc(config.HeadOpenTimeout[head] * Real6(100));
  while (openWait > 0 && !machine::MixingHeadOpen(head)) {
    platform::kit::Delay(10);
    --openWait;
  }
  if (openWait == 0) {
    ReadShotTime(head);
    ComputeShotWeight(head);
    ClearErrorBuffer();
    AddError(DidNotOpenCode(head));
    EndedByAlarm = 1;
    StopRequested(0, 0);
    CountFaultyShot();
    return SaveAndStore();
  }

  // The closing wait, while the head reports open.
  do {
    ShowClock();
    if (ShotTimerOfHead(head) > kLastMeasuringCount) MeasureAndShowActualValues();
    SampleControlLog();
    ++PassCount;
    ErrorBuffer.ShotTimeHigh = false;
    ReadShotTime(head);
    ComputeShotWeight(head);
    if (machine::FlowCardInput1() || ErrorBuffer.ShotTimeHigh) {
      if (WarningSet != 0) AccumulateWarnings();
      if (AlarmEndsShot()) return FaultyShotEnd();
    }
    machine::RegulateFlows(config.RegulateWhileHeadCloses != 0 ? 0 : 1);
    ShowStatusText(kWaitingForMkClosing());
    if (StopRequested(1, 1)) {
      ClosingAborted = 1;
      CountFaultyShot();
      return SaveAndStore();
    }
    if (machine::IoCardInput7() && !EarlyStop()) return CycleStep::Storing;
  } while (machine::MixingHeadOpen(head));

  return JudgeShot();
}

// Whether a further shot follows the one just made: the machine still asks for the head,
// the mould has the shot and the PLC did not leave it out. Only a shot with a head is made.
bool NextShotFollows() {
  if (!machine::OpenMixingHeadInput(CurrentHead)) return false;
  if (Config().MultiShotMoulds == 0 || CurrentShot >= 3) return false;
  const services::MouldRecord mould = CurrentMouldSetValues();
  const uint8_t next = CurrentShot + 1;
  if (!(ShotBlockOf(mould, next).SetShotTime > kShortestFollowingShot)) return false;
  if (PositionFlags & (1u << CurrentShot)) return false;
  if (machine::HeadsPerShot[next] == 0) return false;
  CurrentShot = next;
  SelectShotHead();
  return true;
}

CycleStep AfterLastShot() {
  machine::SetFlowCardOutput4(false);
  machine::SetIoOutput1(false);
  if (Config().ControlLogOn != 0) {
    // The control log goes on sampling until its buffer is full or measuring ends.
    ShowStatusText(kControlLogLogging());
    while (machine::FlowCardInput2() && ControlLogIndex != kLastControlLogSample) {
      ReadFlowCards();
      ReadAnalogInputsHead1();
      ReadAnalogInputsHead2();
      SampleControlLog();
    }
  }
  ShowStatusText(kSavingConsumption());
  if (!machine::NoCountInput()) services::AddShotConsumption(false);
  return CycleStep::Storing;
}

// The shots from the first, once the head has been asked for.
CycleStep ShotStart() {
  if (CurrentMould == 0 || ActualValues.Position == 0) {
    CycleEngaged = 1;
    return CycleStep::Reset;
  }
  if (IdleAlarmRaised != 0) {
    RecordSystemEvent(0, kEventFirstShotAfterIdleAlarm, 0, "System");
    IdleAlarmRaised = 0;
  }
  IdleAlarmStart = platform::kit::TimeMs();
  for (;;) {
    const CycleStep end = Shot();
    if (end != CycleStep::WaitForMkOpen) return end;
    if (!NextShotFollows()) return AfterLastShot();
  }
}

}  // namespace

uint32_t& ClosedStamp = shotSequence->closedStamp;

CycleStep WaitForMkOpen() {
  for (;;) {
    ShowClock();
    if (KeyDispatcher()) return CycleStep::Reset;
    if (!machine::FlowCardInput2()) {
      ShowStatusText(kStoringControlLog());
      services::WriteControlLog();
      return CycleStep::Reset;
    }
    MeasureAndShowActualValues();
    SampleControlLog();
    ++PassCount;
    if (machine::FlowCardInput1() && CurrentMould != kSpecialMould) {
      if (WarningSet != 0) AccumulateWarnings();
      if (AlarmEndsShot()) {
        HandleFaultyShot();
        return SaveAndStore();
      }
    }
    machine::RegulateFlows(0);
    ShowStatusText(kWaitingForMkOpen());
    ShowKeyHelp(1);
    if (StopRequested(1, 1)) return CycleStep::Reset;
    if (machine::StrobeReceived()) {
      // A new strobe: the idle loop takes it again at once and starts a new cycle.
      machine::StrobeLatch = false;
      return CycleStep::Reset;
    }
    if (!machine::StrobeInput()) {
      machine::SetFlowCardOutput6(false);
      if (ClearBlockPending != 0) {
        ClearBlockPending = 0;
        if (!SendClearBlock()) return CycleStep::Storing;
      }
    }
    if (machine::OpenMixingHeadInput(CurrentHead)) return ShotStart();
  }
}

}  // namespace cycle
