#include "machine/set_flow_output.h"

#include "cycle/cycle_variables.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"

namespace machine {

namespace {

using platform::Real6;

struct SetFlowState {
  uint8_t componentPortShadow = 0;
  platform::Array<uint8_t, 1, 3> headsPerShot{};
  ActiveSetFlowsType activeSetFlows{};
  platform::Array<RegulationEntry, 1, 6> regulation{};
  services::MouldRecord currentMouldRecord{};
};
platform::Global<SetFlowState> setFlows;

// A shot uses a head, and the mould a component, when the set flows add up to more than
// this; a component is regulated only above kRegulationFlow.
constexpr Real6 kUsedFlow = 0.1;
constexpr Real6 kRegulationFlow = 0.2;

void TakeCurrentMouldRecord() {
  CurrentMouldRecord = services::MouldRecordOf(cycle::CurrentMould, 0, services::MouldPages);
}

// The set flows of one head's three components from a shot of the working copy.
void CopySetFlows(int shot, uint8_t head) {
  const services::ShotBlock& block = CurrentMouldRecord.Shot(shot);
  for (int k = 3 * head - 2; k <= 3 * head; ++k) ActiveSetFlows.Flow[k] = block.SetFlow[k];
}

void OutputSetFlows(uint8_t head) {
  const int32_t t = platform::kit::TimeMs();
  const int first = 3 * head - 2;
  for (int k = first; k <= first + 2; ++k) {
    RegulationState[k].State = kRegulationWaiting;
    RegulationState[k].Time = t;
  }
  for (int k = first; k <= first + 2; ++k) {
    if (services::ConfigRecord.Components[k].Regulated == 0) continue;
    const services::ServoBlock& servo = services::ServoParameters.Components[k];
    const Real6 setFlow = ActiveSetFlows.Flow[k];
    Real6 dac;
    if (setFlow < kRegulationFlow)
      dac = Real6(servo.DacNoFlow);
    else
      dac = setFlow * servo.DacPerFlowUnit / Real6(1000) + servo.DacOffset;
    if (dac < Real6(0)) dac = 0;
    if (dac > Real6(kDacMaximum)) dac = kDacMaximum;
    RegulationState[k].DacValue = dac;
    WriteDac(platform::Trunc(dac), static_cast<uint8_t>(k - 1));
  }
}

// Puts a shot's set flows out on a head and marks the head active.
void PrepareHead(int shot, uint8_t head) {
  CopySetFlows(shot, head);
  if (head == 1)
    OutputSetFlowsHead1();
  else
    OutputSetFlowsHead2();
  ActiveSetFlows.HeadActive[head] = true;
}

// The head of a later shot is put out when it is not working for an earlier one.
void PrepareShotIfIdle(int shot) {
  const uint8_t head = HeadsPerShot[shot];
  if ((head == 1 || head == 2) && !ActiveSetFlows.HeadActive[head]) PrepareHead(shot, head);
}

void ReleaseHeadOfShot(int shot) {
  const uint8_t head = HeadsPerShot[shot];
  if (head == 1 || head == 2) ActiveSetFlows.HeadActive[head] = false;
}

void WriteComponentPort() {
  platform::Out8(kComponentSelectPort, ComponentPortShadow);
}

}  // namespace

uint8_t& ComponentPortShadow = setFlows->componentPortShadow;
platform::Array<uint8_t, 1, 3>& HeadsPerShot = setFlows->headsPerShot;
ActiveSetFlowsType& ActiveSetFlows = setFlows->activeSetFlows;
platform::Array<RegulationEntry, 1, 6>& RegulationState = setFlows->regulation;
services::MouldRecord& CurrentMouldRecord = setFlows->currentMouldRecord;

void InitDacBoards(uint8_t data) {
  auto both = [](uint8_t control) {
    platform::Out8(kDacBoard1Control, control);
    platform::Out8(kDacBoard2Control, control);
  };
  both(0x7C);
  both(0x64);
  platform::Out8(kDacBoard1Data, data);
  platform::Out8(kDacBoard2Data, data);
  for (uint8_t control : {0x60, 0x70, 0x74, 0x7C}) both(control);
}

// The value goes over the data port in two bytes, bits 11..4 and then bits 3..0 in the upper
// half; each byte is taken by the board on the rise of control bit 2, the first with bit 7
// low, the second with bit 6 low, and the output changes on the rise with bit 4 high again.
// Bits 0 and 1 of the control byte select the board's channel.
void WriteDac(int32_t value, uint8_t channel) {
  if (channel > 5) platform::RunError(platform::kRangeCheckError);
  if (value > kDacMaximum) value = kDacMaximum;
  if (value < 0) value = 0;
  const uint8_t high = static_cast<uint8_t>(value >> 4);
  const uint8_t low = static_cast<uint8_t>((value & 0x0F) << 4);
  const bool board1 = channel <= 2;
  const uint16_t controlPort = board1 ? kDacBoard1Control : kDacBoard2Control;
  const uint16_t dataPort = board1 ? kDacBoard1Data : kDacBoard2Data;
  uint8_t control = static_cast<uint8_t>(0xFC | channel);
  if (!board1) control = static_cast<uint8_t>(control - 3);
  auto clear = [&](int bit) {
    control = static_cast<uint8_t>(control & ~(1 << bit));
    platform::Out8(controlPort, control);
  };
  auto set = [&](int bit) {
    control = static_cast<uint8_t>(control | (1 << bit));
    platform::Out8(controlPort, control);
  };
  clear(4);
  clear(7);
  platform::Out8(dataPort, high);
  clear(2);
  set(2);
  set(7);
  clear(6);
  platform::Out8(dataPort, low);
  clear(2);
  set(2);
  set(4);
  clear(2);
  set(2);
}

void AssignHeadsToShots() {
  TakeCurrentMouldRecord();
  for (int s = 1; s <= 3; ++s) {
    const services::ShotBlock& block = CurrentMouldRecord.Shot(s);
    if (block.SetFlow[1] + block.SetFlow[2] + block.SetFlow[3] > kUsedFlow) HeadsPerShot[s] = 1;
    if (block.SetFlow[4] + block.SetFlow[5] + block.SetFlow[6] > kUsedFlow) HeadsPerShot[s] = 2;
  }
}

void StartSetPoints() {
  ActiveSetFlows = ActiveSetFlowsType{};
  HeadsPerShot.Fill(0);
  AssignHeadsToShots();
  TakeCurrentMouldRecord();
  if (cycle::CurrentMould == 0) {
    // No mould: shot 1's set flows go out on both heads.
    PrepareHead(1, 1);
    PrepareHead(1, 2);
    OutputRegulationBits();
    return;
  }
  if (HeadsPerShot[1] == 1) {
    PrepareHead(1, 1);
    if (HeadsPerShot[2] == 2) PrepareHead(2, 2);
  }
  if (HeadsPerShot[1] == 2) {
    PrepareHead(1, 2);
    if (HeadsPerShot[2] == 1) PrepareHead(2, 1);
  }
  OutputRegulationBits();
}

void SetPointsShot2() {
  TakeCurrentMouldRecord();
  ReleaseHeadOfShot(1);
  PrepareShotIfIdle(2);
  PrepareShotIfIdle(3);
  OutputRegulationBits();
}

void SetPointsShot3() {
  TakeCurrentMouldRecord();
  ReleaseHeadOfShot(2);
  PrepareShotIfIdle(3);
  OutputRegulationBits();
}

void OutputSetFlowsHead1() {
  OutputSetFlows(1);
}

void OutputSetFlowsHead2() {
  OutputSetFlows(2);
}

void OutputRegulationBits() {
  uint8_t bits = 0;
  for (int k = 1; k <= 3; ++k)
    if (ActiveSetFlows.HeadActive[1] && ActiveSetFlows.Flow[k] > kRegulationFlow)
      bits = static_cast<uint8_t>(bits | (1 << (k - 1)));
  ComponentPortShadow = static_cast<uint8_t>((ComponentPortShadow & 0x38) | bits);
  WriteComponentPort();
}

void OutputComponentMask(uint8_t mask) {
  ComponentPortShadow = static_cast<uint8_t>(ComponentPortShadow | ((mask << 3) & 0x38));
  WriteComponentPort();
}

uint8_t ComponentMask() {
  TakeCurrentMouldRecord();
  uint8_t mask = 0;
  for (int k = 1; k <= 6; ++k) {
    const Real6 sum = CurrentMouldRecord.Shot1.SetFlow[k] + CurrentMouldRecord.Shot2.SetFlow[k] +
                      CurrentMouldRecord.Shot3.SetFlow[k];
    if (sum > kUsedFlow) mask = static_cast<uint8_t>(mask | (1 << (k - 1)));
  }
  return mask;
}

}  // namespace machine
