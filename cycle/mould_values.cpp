/*
 * Works out the set weight and time of the current shot and of the whole cycle, and writes them
 * with the mould's other set values to the process screen. ShowMouldValues takes CurrentMould,
 * CurrentShot and CurrentHead from the shared cycle state, which must be set first, and leaves the
 * totals in CycleTotals. ShotSetWeight supplies the shot weight and the totals alike.
 * ShotStatusCode packs the shot state into one byte, and ShotStatusText unpacks the same layout,
 * so the two must change together.
 */
#include "cycle/mould_values.h"

#include <string_view>

#include "cycle/cycle_variables.h"
#include "cycle/flow_measurement.h"
#include "cycle/process_screen.h"
#include "cycle/shot_log_record.h"
#include "machine/set_flow_output.h"
#include "platform/kit/crt.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace {

using namespace platform::literals;
using platform::IntStr;
using platform::Real6;
using platform::RealStr;
using platform::kit::FastWrite;

constexpr Real6 kShortest = kShortestSetTime;
// A later shot of the mould counts for the status byte from this set time (s).
constexpr Real6 kShotCounted = 0.01;
constexpr uint8_t kHeadLabelAttr = 0x0F;

constexpr auto kMixingHeadEs = "Cabezal  Nº    "_cp;
const services::VariantText kMixingHead = {"Mixing head No.", kMixingHeadEs};

// Component k's column in a set-value row whose first column is first.
int Column(int first, int k) {
  // Columns are 9 apart: with first 24, component 3 starts at 24 + 9 x 2 = 42.
  return first + 9 * (k - 1);
}

void Show(std::string_view text, int row, int column) {
  FastWrite(text, row, column, kValueAttr);
}

Real6 HeadTimeOffset(uint8_t head) {
  // Any head number other than 1 takes the offset of head 2, so the index stays within 1..2.
  return services::SystemRecord.HeadTimeOffset[head == 1 ? 1 : 2];
}

// The set totals of the cycle: of every shot of a multi-shot mould that has a set time,
// each with its own head's offset; otherwise of shot 1 with the current head's offset.
void SetTotals(const services::MouldRecord& mould, const Real6& offset, Real6& weight,
               Real6& time) {
  weight = 0;
  time = 0;
  if (services::ConfigRecord.MultiShotMoulds == 0) {
    // Without multi-shot moulds, shots 2 and 3 are ignored even if their blocks hold set times.
    weight = ShotSetWeight(mould.Shot1, offset);
    time = mould.Shot1.SetShotTime + offset;
    return;
  }
  for (int k = 1; k <= 3; ++k) {
    const services::ShotBlock& block = mould.Shot(k);
    // A set time of exactly 0.02 s is skipped too. The skipped shot adds neither weight nor
    // offset, so an empty shot block cannot lengthen the total time.
    if (!(block.SetShotTime > kShortest)) continue;
    const Real6 shotOffset = HeadTimeOffset(machine::HeadsPerShot[k] == 1 ? 1 : 2);
    weight = weight + ShotSetWeight(block, shotOffset);
    time = time + (block.SetShotTime + shotOffset);
  }
}

}  // namespace

Real6 ShotSetWeight(const services::ShotBlock& Block, const Real6& TimeOffset) {
  const Real6& t = Block.SetShotTime;
  const Real6& w = Block.SetShotWeight;
  // The weight grows in the same proportion as the time, which keeps the mean flow unchanged: 2 kg
  // in 4 s with an offset of 0.5 s gives 2 + 2 x 0.125 = 2.25 kg. The threshold also keeps a set
  // time of zero out of the division.
  return t > kShortest ? w + w * (TimeOffset / t) : w;
}

void ShowMouldValues() {
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  const services::ShotBlock& block = mould.Shot(CurrentShot);
  const services::ConfigRecordType& config = services::ConfigRecord;
  const services::ConsumptionRecordType& consumption = *services::ConsumptionRecord;
  const Real6 offset = HeadTimeOffset(CurrentHead);

  Show(IntStr(CurrentMould, 4), 3, 39);
  std::string name(mould.MouldName.view());
  // Padded or cut to 24 characters, so that a short name overwrites what is left of a longer one.
  name.resize(24, ' ');
  Show(name, 3, 55);
  Show(IntStr(consumption.GoodShotsOfMould[CurrentMould], 6), 4, 37);
  Show(IntStr(consumption.GoodShots, 6), 4, 14);
  if (config.PresetCountersKept != 0)
    Show(IntStr(services::PresetCounters[CurrentMould], 6), 4, 57);

  Real6 totalWeight, totalTime;
  SetTotals(mould, offset, totalWeight, totalTime);
  Show(RealStr(ShotSetWeight(block, offset), 6, 3), 6, 18);
  Show(RealStr(totalWeight, 6, 3), 6, 44);
  Show(RealStr(block.SetShotTime + offset, 6, 2), 9, 18);
  Show(RealStr(totalTime, 6, 2), 9, 44);
  Show(IntStr(ActualValues.Position, 4), 3, 16);
  if (config.MultiShotMoulds != 0) Show(ShotStatusText(ShotStatusCode()), 4, 70);

  for (int k = 1; k <= 6; ++k) {
    if (config.Components[k].FlowMeasured == 0) continue;
    Show(RealStr(block.SetPercentage[k], 6, 2), 15, Column(24, k));
    Show(RealStr(block.SetFlow[k], 6, 1), 13, Column(24, k));
  }
  // Pressure and temperature have their own flags, so a component without flow measurement can
  // still show them; the loop above skips such a component entirely.
  for (int k = 1; k <= 6; ++k) {
    if (config.Components[k].PressureMeasured != 0)
      Show(IntStr(static_cast<int16_t>(block.SetPressure[k]), 3), 14, Column(27, k));
    if (config.Components[k].TemperatureMeasured != 0)
      Show(RealStr(services::ToleranceRecord.SetTemperature[k], 5, 1), 16, Column(25, k));
  }

  if (config.ShowRobotNumber != 0) Show(IntStr(mould.RobotNumber, 2), 6, 72);
  if (config.MouldTemperature1FromPlc != 0) Show(RealStr(mould.SetMouldTemperature1, 4, 1), 9, 65);
  if (config.MouldTemperature2FromPlc != 0) Show(RealStr(mould.SetMouldTemperature2, 4, 1), 9, 72);
  if (config.ShowSpecialField != 0) Show(IntStr(mould.SpecialFieldNumber, 2), 7, 72);
  FastWrite(std::string(kMixingHead()) + IntStr(CurrentHead, 2), 24, 1, kHeadLabelAttr);

  // The totals are stored unrounded, not as the text shown on the screen.
  CycleTotals.SetTotalWeight = totalWeight;
  CycleTotals.SetTotalTime = totalTime;
}

uint8_t ShotStatusCode() {
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  const int shots = 1 + (mould.Shot2.SetShotTime > kShotCounted ? 1 : 0) +
                    (mould.Shot3.SetShotTime > kShotCounted ? 1 : 0);
  // Shot 2 of a three-shot mould with separate-parts byte 0 gives 2 + 0 + 3 x 64 = 194 (C2h). The
  // mask drops the higher bits of the separate-parts byte before they can reach the shot count.
  // CurrentShot must stay below 16; no shot block is indexed with it, so the total record's number
  // works here as well.
  return static_cast<uint8_t>(CurrentShot | ((mould.SeparateParts * 16) & 0x30) | (shots * 64));
}

std::string ShotStatusText(uint8_t Code) {
  const int shot = Code & 0x0F;
  // Tested before the total, so a total record of a mould with separate parts reads "   D4". For
  // the shot numbers in use each form is five characters wide and covers the one before it; C2h
  // gives "(2/3)".
  if ((Code & 0x30) != 0) return "   D" + std::to_string(shot);
  if (shot == 4) return "  (T)";
  return "(" + std::to_string(shot) + "/" + std::to_string(Code >> 6) + ")";
}

}  // namespace cycle
