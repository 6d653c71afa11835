#include "cycle/idle_loop.h"

#include <string>

#include "cycle/collector_main.h"
#include "cycle/config_flags.h"
#include "cycle/control_log_sampling.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/interactive_units.h"
#include "cycle/key_dispatcher.h"
#include "cycle/limits.h"
#include "cycle/measuring_pass.h"
#include "cycle/mould_values.h"
#include "cycle/overlay_units.h"
#include "cycle/page_requests.h"
#include "cycle/plc_communication.h"
#include "cycle/position_table.h"
#include "cycle/process_screen.h"
#include "cycle/shot_sequence.h"
#include "machine/flow_cards.h"
#include "machine/flow_regulation.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "machine/sinec_l1.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/format.h"
#include "platform/pascal/pstring.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace {

using platform::Real6;
using namespace platform::literals;
using services::VariantText;

constexpr auto kEsperandoSenal = "Esperando   señal "_cp;
const VariantText kWaitingForStrobe = {"Waiting for strobe", kEsperandoSenal};

using platform::kit::kKeyF3;
using platform::kit::kKeyF4;

// The shortest set time plus head offset (s) and the smallest shot-timer preset (counts of
// 0.1 ms) with which a shot is worth starting.
const Real6 kShortestShot(0.02);
constexpr int32_t kSmallestPreset = 200;
// A set mould temperature is checked only above this (degrees C).
const Real6 kMouldTemperatureChecked(0.1);
// Set flow of component 3 (g/s) from which flow-counter output 4 goes on.
const Real6 kComponent3Flow(0.2);

const services::ConfigRecordType& Config() {
  return services::ConfigRecord;
}

void PutTransmitWord(int at, uint16_t value) {
  machine::PlcTransmitBuffer[at] = static_cast<uint8_t>(value >> 8);
  machine::PlcTransmitBuffer[at + 1] = static_cast<uint8_t>(value);
}

void ZeroReceiveStart() {
  for (int i = 0; i < 12; ++i) machine::PlcReceiveBuffer[i] = 0;
}

// A copy of the current mould's record, through the pager (the page is not marked).
services::MouldRecord CurrentMouldSetValues() {
  return services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
}

uint8_t HeadOfShot1() {
  return machine::HeadsPerShot[1];
}

// Set time of shot 1 plus the time offset of the given head.
Real6 Shot1TimeWithOffset(const services::MouldRecord& mould, uint8_t head) {
  return mould.Shot1.SetShotTime + services::SystemRecord.HeadTimeOffset[head == 1 ? 1 : 2];
}

// One mould temperature from the PLC: shown, and checked against its bands when the mould
// sets one.
void TakeMouldTemperature(int n, int at, uint8_t column, const Real6& set) {
  const Real6 value = Real6(static_cast<int16_t>(machine::PlcReceivedWord(at))) / Real6(10);
  PlcMouldTemperature[n] = value;
  platform::kit::FastWrite(platform::RealStr(value, 4, 1), 10, column, kActualShotAttr);
  if (set <= kMouldTemperatureChecked) return;
  const uint8_t high = n == 1 ? 37 : 39;
  const uint8_t low = high + 1;
  const LimitBand& alarm = LimitTable.MouldTemperatureAlarm[n];
  const LimitBand& warning = LimitTable.MouldTemperatureWarning[n];
  if (value > alarm.High) AddError(high);
  if (value < alarm.Low) AddError(low);
  if (value > warning.High) AddWarning(high);
  if (value < warning.Low) AddWarning(low);
}

// The mould lookup of a position; a position without a mould gives 0.
uint16_t MouldAtPosition(uint16_t position) {
  return position > 0 ? static_cast<uint16_t>(PositionTable[position]) : uint16_t(0);
}

// The heads of the mould's shots, and the head of shot 1; false when none can shoot.
bool SelectHeads() {
  machine::AssignHeadsToShots();
  SelectShotHead();
  return CurrentHead != 0;
}

// Once the mould and its heads are known: false (the cycle engaged, for the reset step) when
// shot 1 with the time offset of `offsetHead` is too short to start; else the shot limits
// are computed and the mould's set values and the actual values shown.
bool ShowMouldForStart(const services::MouldRecord& mould, uint8_t offsetHead) {
  if (Shot1TimeWithOffset(mould, offsetHead) < kShortestShot) {
    CycleEngaged = 1;
    return false;
  }
  ComputeShotLimits(HeadOfShot1());
  ShowMouldValues();
  MeasureAndShowActualValues();
  return true;
}

// Steps of the cycle start after the mould is known, with or without the PLC.
CycleStep ChecksAndPreset();

CycleStep PlcPosition() {
  const services::ConfigRecordType& config = Config();
  ZeroReceiveStart();
  const auto fetchPosition = [] {
    return machine::PlcFetch(Config().PlcPositionBlock, kPositionWord, kPositionTelegramBytes);
  };
  if (!ExchangeOverPlcProtocol(fetchPosition, 2, 2)) return CycleStep::Storing;
  PositionFlags = machine::PlcReceivedWord(8);
  const uint16_t position = machine::PlcReceivedWord(2);
  ActualValues.Position = position;
  if (position > kHighestPosition) {
    services::ShowSystemErrorText(3, "(" + std::to_string(position) + ")");
    return CycleStep::Storing;
  }
  CurrentMould = MouldAtPosition(position);
  if (position > 0 && CurrentMould == 0) {
    ClearErrorBuffer();
    AddError(49);
    HandleFaultyShot();
    return CycleStep::Storing;
  }
  if (!SelectHeads()) return CycleStep::Storing;

  if (config.MouldNameFromPlc != 0 && config.PlcProtocol == services::kProtocol3964R) {
    const auto fetchMouldName = [] {
      ZeroReceiveStart();
      return machine::PlcFetch(Config().PlcMouldNameBlock, kMouldNameWord, kMouldNameTelegramBytes);
    };
    if (!CommunicateWithPlc(15, fetchMouldName)) return CycleStep::Storing;
    PlcMouldName = MouldNameFromTelegram();
    // The page is marked changed, so the pager writes the name back at its next page switch.
    services::MouldRecordOf(CurrentMould, 1, services::MouldPages).MouldName = PlcMouldName;
  }

  const services::MouldRecord mould = CurrentMouldSetValues();
  if (!ShowMouldForStart(mould, HeadOfShot1())) return CycleStep::Reset;
  ClearErrorBuffer();
  if (config.MouldTemperature1FromPlc != 0)
    TakeMouldTemperature(1, 4, 65, mould.SetMouldTemperature1);
  if (config.MouldTemperature2FromPlc != 0)
    TakeMouldTemperature(2, 6, 72, mould.SetMouldTemperature2);
  if (ErrorBuffer.ErrorInShot) {
    HandleFaultyShot();
    SaveShotRecord();
    return CycleStep::Storing;
  }
  return ChecksAndPreset();
}

CycleStep CardPosition() {
  const uint8_t raw =
      platform::MemRead8(machine::FlowCard1Output.segment, machine::FlowCard1Output.offset);
  const uint16_t position = static_cast<uint8_t>(~raw);
  ActualValues.Position = position;
  CurrentMould = MouldAtPosition(position);
  if (position > 0 && CurrentMould == 0) return FaultyShotAbort(49);
  if (!SelectHeads()) return CycleStep::Storing;
  // Without a PLC the time offset of head 1 counts, whichever head makes shot 1.
  if (!ShowMouldForStart(CurrentMouldSetValues(), 1)) return CycleStep::Reset;
  return ChecksAndPreset();
}

CycleStep ChecksAndPreset() {
  const services::ConfigRecordType& config = Config();
  // Checks.
  machine::OutputComponentMask(machine::ComponentMask());
  if (config.PresetCountersKept != 0 && CurrentMould != 0 && CurrentMould != kSpecialMould &&
      services::PresetCounters[CurrentMould] == 0)
    return FaultyShotAbort(45);
  const services::MouldRecord mould = CurrentMouldSetValues();
  if (config.Components[3].FlowMeasured != 0)
    machine::SetFlowCardOutput4(mould.Shot1.SetFlow[3] >= kComponent3Flow);
  machine::DecodePlcDisplayValues();
  ProcessScreenHook();
  if (CurrentMould == 0) MouldMissingHook(12);
  if (CurrentMould != 0 && !machine::SetFlowsInRange(HeadOfShot1())) return FaultyShotAbort(50);

  // The preset of the shot timer.
  const services::SystemRecordType& system = services::SystemRecord;
  if (HeadOfShot1() == 1)
    machine::PresetShotTimer1(mould.Shot1.SetShotTime + system.HeadPresetCorrection[1] +
                              system.HeadTimeOffset[1]);
  else
    machine::PresetShotTimer2(mould.Shot1.SetShotTime + system.HeadPresetCorrection[2] +
                              system.HeadTimeOffset[2]);
  if (machine::PresetCount < kSmallestPreset) {
    CycleEngaged = 1;
    return CycleStep::Reset;
  }
  ClearControlLog();
  SampleControlLog();
  machine::StartSetPoints();

  // The barcode.
  if (config.BarcodeFromPlc != 0) {
    if (config.PlcProtocol == services::kProtocol3964R) {
      const auto fetchBarcode = [] {
        return machine::PlcFetch(Config().PlcMouldNameBlock, kBarcodeWord, kBarcodeTelegramBytes);
      };
      if (!CommunicateWithPlc(16, fetchBarcode)) return CycleStep::Storing;
      TakeBarcodeIndices();
    }
    ShowBarcodeTexts();
  }

  // The robot telegram.
  if (config.PlcPresent != 0) {
    BuildRobotTelegram();
    const auto sendRobotTelegram = [] {
      return machine::PlcSend(Config().PlcSendBlock, kRobotWord, kRobotTelegramBytes);
    };
    if (!ExchangeOverPlcProtocol(sendRobotTelegram, 4, 4)) return CycleStep::Storing;
  }

  machine::SetFlowCardOutput6(true);
  machine::SetIoOutput1(true);
  ClearLoggedWarnings();
  ClearBlockPending = 1;
  PassCount = 0;
  return CycleStep::WaitForMkOpen;
}

// The idle alarm: SystemEvent 51 once the machine has made no shot for the configured time.
void TestIdleAlarm() {
  const services::ConfigRecordType& config = Config();
  if (config.IdleAlarmOn == 0 || IdleAlarmRaised != 0) return;
  int32_t elapsed = platform::kit::TimeMs() - IdleAlarmStart;
  if (elapsed < 0) {  // midnight
    IdleAlarmStart = platform::kit::TimeMs();
    elapsed = 0;
  }
  if (elapsed > 1000 * static_cast<int32_t>(config.IdleAlarmSeconds)) {
    RecordSystemEvent(1, kEventIdleAlarm, 0, "System");
    IdleAlarmRaised = 1;
  }
}

}  // namespace

void IdleLoop() {
  CycleStep step = CycleStep::Idle;
  for (;;) step = RunCycleStep(step);
}

CycleStep RunCycleStep(CycleStep step) {
  switch (step) {
    case CycleStep::Idle:
      IdleEntry();
      for (;;) {
        const CycleStep next = IdlePass();
        if (next != CycleStep::Idle) return next;
      }
    case CycleStep::Start:
      return CycleStart();
    case CycleStep::WaitForMkOpen:
      return WaitForMkOpen();
    case CycleStep::Storing:
      return StoringStep();
    case CycleStep::Reset:
      ResetStep();
      return CycleStep::Idle;
  }
  return CycleStep::Idle;
}

void IdleEntry() {
  for (int i = 0; i < 12; ++i) machine::PlcTransmitBuffer[i] = 0;
  EndedByAlarm = 0;
  ClosingAborted = 0;
  CycleEngaged = 0;
  LastBuiltShot = 0;
}

CycleStep IdlePass() {
  using platform::kit::CurrentTime;
  const services::ConfigRecordType& config = Config();
  ShowClock();
  ShowDate();
  ShowStatusText(kWaitingForStrobe());
  ShowKeyHelp(1);
  // A page a separately loaded unit asks for is opened through its key.
  if (PageRequest == 2) platform::kit::PushKey(kKeyF3);
  if (PageRequest == 1) platform::kit::PushKey(kKeyF4);
  if (KeyDispatcher()) return CycleStep::Reset;
  // Measuring allowed is activity.
  if (machine::FlowCardInput2()) IdleTimer = CurrentTime();
  // Across midnight the difference is negative, and nothing happens until the timer is set
  // again.
  if (CurrentTime() - IdleTimer > static_cast<int32_t>(config.IdleTimeSeconds)) {
    IdleTimeElapsed(1);
    IdleTimer = CurrentTime();
  }
  TestQuitKey();
  // The input is read again: the machine may have changed it since.
  if (machine::FlowCardInput2()) {
    MeasureAndShowActualValues();
  } else {
    if (!machine::HeadInput7(1)) machine::ResetSetPoints(1);
    if (!machine::HeadInput7(2)) machine::ResetSetPoints(2);
  }
  if (!machine::StrobeInput() && StopRequested(0, 1)) machine::SetFlowCardOutput5(true);
  machine::DecodePlcDisplayValues();
  ProcessScreenHook();
  if (machine::FlowCardInput4() && machine::FlowCardOutput3State) {
    machine::SetFlowCardOutput5(false);
    WarningIdleCall();
    machine::SetFlowCardOutput5(true);
  }
  TestIdleAlarm();
  SystemEventTick(0);
  return machine::StrobeReceived() ? CycleStep::Start : CycleStep::Idle;
}

CycleStep CycleStart() {
  CurrentShot = 1;
  ClearComponentWeights();
  ClearActualShotFields();
  PlcMouldTemperature[1] = Real6();
  PlcMouldTemperature[2] = Real6();
  return Config().PlcPresent != 0 ? PlcPosition() : CardPosition();
}

CycleStep FaultyShotAbort(uint16_t code) {
  ClearErrorBuffer();
  AddError(code);
  HandleFaultyShot();
  SaveShotRecord();
  return CycleStep::Storing;
}

uint16_t TenfoldWord(const Real6& value) {
  const Real6 tenfold = value * Real6(10);
  if (tenfold >= Real6(65535)) return 0xFFFF;
  if (tenfold <= Real6(-32768)) return 0x8000;
  return static_cast<uint16_t>(platform::Round(tenfold));
}

std::string MouldNameFromTelegram() {
  std::string name = std::to_string(machine::PlcReceivedWord(0)) + "." +
                     std::to_string(machine::PlcReceivedWord(2)) + ".";
  for (int i = 4; i < kMouldNameTelegramBytes; ++i)
    name += static_cast<char>(machine::PlcReceiveBuffer[i]);
  return name;
}

void TakeBarcodeIndices() {
  const auto digit = [](int at) { return static_cast<int>(machine::PlcReceiveBuffer[at]) - '0'; };
  const auto take = [](uint8_t index, int value, bool valid) {
    if (valid && value <= 255) BarcodeIndices[index] = static_cast<uint8_t>(value);
  };
  take(1, digit(1), digit(1) >= 0);
  take(2, digit(0), digit(0) >= 0);
  take(3, 10 * digit(3) + digit(2), digit(3) >= 0 && digit(2) >= 0);
  take(4, 10 * digit(5) + digit(4), digit(5) >= 0 && digit(4) >= 0);
}

void BuildRobotTelegram() {
  const services::MouldRecord mould = CurrentMouldSetValues();
  const services::ToleranceRecordType& tolerance = services::ToleranceRecord;
  PutTransmitWord(0, 0xFFFF);
  PutTransmitWord(2, mould.RobotNumber);
  PutTransmitWord(4, 0);
  PutTransmitWord(6, 0);
  PutTransmitWord(8, ActualValues.Position);
  PutTransmitWord(10, mould.SpecialFieldNumber);
  PutTransmitWord(12, mould.SeparateParts != 0 ? 0xFFFF : 0);
  PutTransmitWord(14, TenfoldWord(mould.SetMouldTemperature1));
  PutTransmitWord(16, TenfoldWord(mould.SetMouldTemperature2));
  PutTransmitWord(18, CurrentMould);
  for (int k = 1; k <= 3; ++k)
    PutTransmitWord(18 + 2 * k, TenfoldWord(tolerance.SetTemperature[k]));
}

}  // namespace cycle
