/*
 * Times and computes the stepwise DAC corrections for both heads. RegulateFlows picks the heads,
 * RegulateHead moves each component's RegulationState entry from waiting to regulating by its
 * stored time, and Correct computes and writes the value. ResetSetPoints zeroes the active set
 * flows, which also stops the corrections, because RegulateHead passes over flows at or below its
 * threshold.
 */
#include "machine/flow_regulation.h"

#include "cycle/cycle_variables.h"
#include "cycle/flow_measurement.h"
#include "machine/flow_cards.h"
#include "machine/set_flow_output.h"
#include "platform/kit/datetime.h"
#include "services/config_records.h"
#include "services/mould_pager.h"

namespace machine {

namespace {

using platform::Real6;

constexpr Real6 kRegulationFlow = 0.2;
constexpr Real6 kTestedFlow = 0.1;

// One correction: the difference of set and measured flow, weighted by the gain, is added
// to the DAC value now on the output.
void Correct(int k) {
  const services::ServoBlock& servo = services::ServoParameters.Components[k];
  RegulationEntry& entry = RegulationState[k];
  // Set flow 10, measured flow 9 and gain 500 add 0.5. The entry keeps the fraction while the
  // output gets the truncated value, so two such corrections move the output by one.
  Real6 dac =
      (ActiveSetFlows.Flow[k] - cycle::ActualValues.Flow[k]) * servo.RegulatorGain / Real6(1000) +
      entry.DacValue;
  // Limiting the stored value as well keeps it from running on past the range and delaying the way
  // back.
  if (dac < Real6(0)) dac = 0;
  if (dac > Real6(kDacMaximum)) dac = kDacMaximum;
  entry.DacValue = dac;
  WriteDac(platform::Trunc(dac), static_cast<uint8_t>(k - 1));
}

void RegulateHead(uint8_t head, int32_t now) {
  // Head 1 has components 1 to 3, head 2 components 4 to 6.
  for (int k = 3 * head - 2; k <= 3 * head; ++k) {
    if (services::ConfigRecord.Components[k].Regulated == 0) continue;
    if (!(ActiveSetFlows.Flow[k] > kRegulationFlow)) continue;
    const services::ServoBlock& servo = services::ServoParameters.Components[k];
    RegulationEntry& entry = RegulationState[k];
    // Past midnight the time of day starts again low: the wait starts afresh.
    if (now - entry.Time < 0) entry.Time = now;
    // Tested before the waiting state, so an entry that starts regulating in this pass is not
    // corrected twice, even with a StepInterval of 0.
    if (entry.State == kRegulating &&
        now - entry.Time >= platform::Trunc(servo.StepInterval * Real6(1000))) {
      entry.Time = now;
      Correct(k);
    }
    if (entry.State == kRegulationWaiting &&
        now - entry.Time >= platform::Trunc(servo.FirstStepDelay * Real6(1000))) {
      entry.Time = now;
      entry.State = kRegulating;
      Correct(k);
    }
  }
}

}  // namespace

void RegulateFlows(uint8_t SkipCurrentHead) {
  const int32_t now = platform::kit::TimeMs();
  for (uint8_t head = 1; head <= 2; ++head) {
    if (HeadInput5(head) && ActiveSetFlows.HeadActive[head] &&
        !(cycle::CurrentHead == head && SkipCurrentHead != 0))
      RegulateHead(head, now);
  }
}

void ResetSetPoints(uint8_t head) {
  if (head == 1 || head == 2) {
    for (int k = 3 * head - 2; k <= 3 * head; ++k) {
      if (services::ConfigRecord.Components[k].Regulated != 0)
        WriteDac(services::ServoParameters.Components[k].DacAfterReset,
                 static_cast<uint8_t>(k - 1));
    }
    for (int k = 3 * head - 2; k <= 3 * head; ++k) ActiveSetFlows.Flow[k] = 0;
    ActiveSetFlows.HeadActive[head] = false;
  }
  HeadsPerShot.Fill(0);
  OutputRegulationBits();
}

// Takes the set flows from the current mould record, not from ActiveSetFlows; a flow equal to a
// limit passes.
bool SetFlowsInRange(uint8_t head) {
  bool result = true;
  if (head != 1 && head != 2) return result;
  const services::MouldRecord& mould =
      services::MouldRecordOf(cycle::CurrentMould, 0, services::MouldPages);
  for (int k = 3 * head - 2; k <= 3 * head; ++k) {
    const services::ComponentConfig& component = services::ConfigRecord.Components[k];
    if (component.FlowMeasured == 0 || component.Regulated == 0) continue;
    const Real6 setFlow = mould.Shot1.SetFlow[k];
    // A component with set flow 0 could otherwise fail the minimum.
    if (!(setFlow > kTestedFlow)) continue;
    const services::ServoBlock& servo = services::ServoParameters.Components[k];
    if (setFlow > servo.MaximumFlow) result = false;
    if (setFlow < servo.MinimumFlow) result = false;
  }
  return result;
}

}  // namespace machine
