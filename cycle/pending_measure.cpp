/*
 * Computes a shot's set weight and status byte and writes the mould's heading values to the
 * screen, from the paged mould record and the cycle variables. SampleControlLog takes no sample
 * and leaves the index and flag unchanged.
 */
#include "cycle/pending_measure.h"

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/flow_measurement.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pc/standin.h"

namespace cycle {

namespace {
struct PendingMeasureState {
  uint16_t controlLogIndex = 0;
  uint8_t controlLogSampled = 0;
};
platform::Global<PendingMeasureState> pending;
const platform::Real6 kShortestSetTime(0.02);
const platform::Real6 kShotCounted(0.01);
}  // namespace

uint16_t& ControlLogIndex = pending->controlLogIndex;
uint8_t& ControlLogSampled = pending->controlLogSampled;

// The threshold also keeps a zero set time out of the division. With w = 100, t = 2 and an offset
// of 0.1 the result is 105.
platform::Real6 ShotSetWeight(const services::ShotBlock& block, const platform::Real6& timeOffset) {
  platform::StandIn("ShotSetWeight");
  const platform::Real6& t = block.SetShotTime;
  const platform::Real6& w = block.SetShotWeight;
  return t > kShortestSetTime ? w + w * (timeOffset / t) : w;
}

// Shot 2, separate-parts setting 1 and three shots give 2 + 16 + 192 = 210. Shots 2 and 3 are
// counted independently, by a set time above 0.01.
uint8_t ShotStatusCode() {
  platform::StandIn("ShotStatusCode");
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  int shots = 1 + (mould.Shot2.SetShotTime > kShotCounted ? 1 : 0) +
              (mould.Shot3.SetShotTime > kShotCounted ? 1 : 0);
  return static_cast<uint8_t>(CurrentShot | ((mould.SeparateParts * 16) & 0x30) | (shots * 64));
}

void ShowMouldValues() {
  platform::StandIn("ShowMouldValues");
  // Position, mould number and name, so the screen shows which mould the strobe brought.
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  std::string name(mould.MouldName.view());
  // The fixed width of 24 wipes the rest of a longer previous name.
  name.resize(24, ' ');
  platform::kit::FastWrite(platform::IntStr(ActualValues.Position, 4), 3, 16, 0x0C);
  platform::kit::FastWrite(platform::IntStr(CurrentMould, 4), 3, 39, 0x0C);
  platform::kit::FastWrite(name, 3, 55, 0x0C);
}

void SampleControlLog() {
  platform::StandIn("SampleControlLog");
}

}  // namespace cycle
