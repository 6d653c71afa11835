/*
 * Scales the counts of the flow cards into flows and keeps a sum and a reading count per
 * component, from which shot and component weights are worked out later. ReadFlowCards does the
 * measuring and can run many times in a shot; the two weight functions then take Sum / Count times
 * ActualValues.ShotTime, so the shot time has to be in place before they run. ClearFlowSums has to
 * come between shots, or the next mean still contains the old readings. The flows, sums and
 * weights sit in one state object that other code reaches through the references declared in the
 * header.
 */
#include "cycle/flow_measurement.h"

#include "cycle/command_line.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/limits.h"
#include "cycle/process_screen.h"
#include "cycle/shot_log_record.h"
#include "machine/flow_cards.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/message_boxes.h"

namespace cycle {

namespace {

using platform::Real6;

struct FlowMeasurementState {
  ComponentWeightTableType componentWeights;
  ActualValuesRecord actualValues;
  platform::Array<FlowSumEntry, 1, 6> flowSums;
};
platform::Global<FlowMeasurementState> flows;

// A flow of 0.1 g/s or less is no flow: it raises nothing.
constexpr Real6 kLowestCheckedFlow = 0.1;
constexpr unsigned kReinitPauseMs = 200;
constexpr int kTimeOutsBeforeError = 2;
constexpr uint8_t kCard1ErrorNumber = 1;
constexpr uint8_t kCard2ErrorNumber = 18;

// Waits for the card's counts. A card that stays busy is set up again (both cards) after a
// pause; the second time-out of the call shows the card's system error. False then.
bool WaitForCounts(const machine::FarAddress& base, uint8_t errorNumber) {
  int timeOuts = 0;
  for (;;) {
    // The count restarts after each re-initialisation, so a card gets two full rounds of polling
    // before the error is shown.
    int n = 0;
    for (;;) {
      if (++n == kFlowCardBusyLimit) break;
      if (platform::MemRead8(
              base.segment, static_cast<uint16_t>(base.offset + machine::kFlowCardBusyOffset)) == 0)
        return true;
    }
    // This also runs after the second time-out, so the cards have been set up afresh even when the
    // call gives up.
    machine::InitFlowCards();
    platform::kit::Delay(kReinitPauseMs);
    ++machine::FlowCardReinitCount;
    if (++timeOuts == kTimeOutsBeforeError) {
      services::ShowSystemError(errorNumber);
      return false;
    }
  }
}

// The count of channel 1..3, high byte first.
uint16_t ReadCount(const machine::FarAddress& base, int channel) {
  // Each channel takes two bytes, so channel 3 starts 4 bytes after channel 1. Bytes 01h and 2Ch
  // give 1 * 256 + 44 = 300.
  const uint16_t at =
      static_cast<uint16_t>(base.offset + machine::kFlowCardCountOffset + 2 * (channel - 1));
  const uint16_t high = platform::MemRead8(base.segment, at);
  const uint16_t low = platform::MemRead8(base.segment, static_cast<uint16_t>(at + 1));
  return static_cast<uint16_t>(high << 8 | low);
}

// One card: its three counts into the flows, sums and percentages of its components. False
// when the card did not answer; result is set when a flow was read.
bool ReadFlowCard(int card, bool& result) {
  const machine::FarAddress& base = card == 1 ? machine::FlowCard1Base : machine::FlowCard2Base;
  if (!WaitForCounts(base, card == 1 ? kCard1ErrorNumber : kCard2ErrorNumber)) return false;
  uint16_t counts[3];
  for (int c = 1; c <= 3; ++c) counts[c - 1] = ReadCount(base, c);

  const services::ConfigRecordType& config = services::ConfigRecord;
  // Card 1 gives first = 1 and card 2 gives first = 4, so counts[k - first] runs from 0 to 2 for
  // either card.
  const int first = 3 * card - 2;
  for (int k = first; k < first + 3; ++k) {
    const services::ComponentConfig& component = config.Components[k];
    // A component that is not flow-measured keeps its old Flow value and adds nothing to its sum.
    if (component.FlowMeasured == 0) continue;
    const uint16_t count = counts[k - first];
    const Real6 factor = services::SystemRecord.FlowCounterFactor[k];
    Real6 flow;
    // The factor's meaning depends on the mode. In frequency mode, factor 0.5 and count 200 give
    // 100 g/s; otherwise factor 20000 and count 200 give 100 g/s. A count of 0 skips the division,
    // yet the reading still goes into Sum and Count below.
    if (component.FlowMode == services::kFlowModeFrequency)
      flow = Real6(count) * factor;
    else if (count != 0)
      flow = factor / Real6(count);  // a period that falls as the flow rises
    ActualValues.Flow[k] = flow;
    FlowSums[k].Sum = FlowSums[k].Sum + flow;
    FlowSums[k].Count = FlowSums[k].Count + 1;
    result = true;
  }
  ComputeFlowPercentages(
      ActualValues.Flow[first], ActualValues.Flow[first + 1], ActualValues.Flow[first + 2],
      config.Components[first].FlowMeasured != 0, config.Components[first + 1].FlowMeasured != 0,
      config.Components[first + 2].FlowMeasured != 0, ActualValues.Percentage[first],
      ActualValues.Percentage[first + 1], ActualValues.Percentage[first + 2]);
  return true;
}

void CheckFlows() {
  const int first = CurrentHead == 1 ? 1 : 4;
  const LimitTableType& limits = LimitTable;
  for (int k = first; k < first + 3; ++k) {
    const Real6 flow = ActualValues.Flow[k];
    if (!(flow > kLowestCheckedFlow)) continue;
    // Numbers run in pairs by component: component 1 has 1 and 2, component 4 has 7 and 8. Alarm
    // and warning share the number and are tested separately, so one flow can raise both.
    const uint8_t high = static_cast<uint8_t>(2 * k - 1), low = static_cast<uint8_t>(2 * k);
    if (flow > limits.FlowAlarm[k].High) AddError(high);
    if (flow < limits.FlowAlarm[k].Low) AddError(low);
    if (flow > limits.FlowWarning[k].High) AddWarning(high);
    if (flow < limits.FlowWarning[k].Low) AddWarning(low);
  }
}

// The actual values of the shots of the cycle before the current one; shot 1 has none.
Real6 EarlierShots(Real6 ValueBlock::*field) {
  // Reads the stored shot records, so those of the earlier shots must be filled before a total is
  // formed.
  if (CurrentShot == 2) return ShotRecords[1].Actual.*field;
  if (CurrentShot == 3) return ShotRecords[1].Actual.*field + ShotRecords[2].Actual.*field;
  return 0;
}

}  // namespace

ComponentWeightTableType& ComponentWeightTable = flows->componentWeights;
ActualValuesRecord& ActualValues = flows->actualValues;
platform::Array<FlowSumEntry, 1, 6>& FlowSums = flows->flowSums;

bool ReadFlowCards() {
  if (KontorFlag != 0) return true;
  bool result = false;
  if (!ReadFlowCard(1, result)) return false;
  // A silent card 2 does not discard what card 1 delivered: its result is returned, but the limit
  // check is left out for this pass.
  if (services::ConfigRecord.FlowCard2Present != 0 && !ReadFlowCard(2, result)) return result;
  CheckFlows();
  return result;
}

// The flags decide only what enters the sum; each share is computed regardless. With flows 60, 140
// and 10 and the third flag off, the sum is 200 and the shares are 30, 70 and 5, so they need not
// add up to 100.
void ComputeFlowPercentages(Real6 F1, Real6 F2, Real6 F3, bool M1, bool M2, bool M3, Real6& P1,
                            Real6& P2, Real6& P3) {
  Real6 sum = 0;
  if (M1) sum = sum + F1;
  if (M2) sum = sum + F2;
  if (M3) sum = sum + F3;
  if (sum > Real6(0)) {
    P1 = F1 / sum * Real6(100);
    P2 = F2 / sum * Real6(100);
    P3 = F3 / sum * Real6(100);
  } else {
    P1 = 0;
    P2 = 0;
    P3 = 0;
  }
}

// Zeroes the counts too, which makes the weight functions skip a component until it has a new
// reading.
void ClearFlowSums() {
  FlowSums.Fill(FlowSumEntry{});
}

void ComputeShotWeight(uint8_t Head) {
  const int first = Head == 1 ? 1 : 4;
  Real6 meanSum = 0;
  for (int k = first; k < first + 3; ++k) {
    // The count test also guards the division below.
    if (services::ConfigRecord.Components[k].FlowMeasured == 0 || FlowSums[k].Count <= 0) continue;
    meanSum = meanSum + FlowSums[k].Sum / Real6(FlowSums[k].Count);
  }
  const Real6 time = ActualValues.ShotTime;
  // g/s times s gives g, and / 1000 makes kg: means of 100 and 50 g/s over 4 s give 0.6 kg.
  ActualValues.ShotWeight = time > Real6(0) ? meanSum * time / Real6(1000) : Real6(0);
  platform::kit::FastWrite(platform::RealStr(ActualValues.ShotWeight, 6, 3), 7, 18,
                           kActualShotAttr);
  const Real6 total = EarlierShots(&ValueBlock::ShotWeight) + ActualValues.ShotWeight;
  platform::kit::FastWrite(platform::RealStr(total, 6, 3), 7, 44, kActualShotAttr);
  CycleTotals.ActualTotalWeight = total;
}

// Works on CurrentHead and CurrentShot, whereas ComputeShotWeight is handed its head. Skipped
// components, and all of them when the time is negative, keep what the table held, so
// ClearComponentWeights at the cycle start is what removes the previous cycle's weights.
void ComputeComponentWeights() {
  const Real6 time = ActualValues.ShotTime;
  if (time < Real6(0)) return;
  const int first = CurrentHead == 1 ? 1 : 4;
  for (int k = first; k < first + 3; ++k) {
    if (services::ConfigRecord.Components[k].FlowMeasured == 0 || FlowSums[k].Count <= 0) continue;
    ComponentWeightTable[k][CurrentShot] =
        FlowSums[k].Sum / Real6(FlowSums[k].Count) * time / Real6(1000);
  }
}

void ClearComponentWeights() {
  for (int k = 1; k <= 6; ++k) ComponentWeightTable[k].Fill(Real6(0));
}

}  // namespace cycle
