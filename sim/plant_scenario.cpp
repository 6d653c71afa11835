#include "sim/plant_scenario.h"

#include <algorithm>

#include "sim/plant.h"

namespace sim {

namespace {
constexpr int64_t kFirstStrobeNs = 3'000'000'000;
// The machine takes the next mould a while after the collector has reset the cycle, so the
// collector sits in its idle loop (where it answers the keys) between the cycles; a cycle
// the collector never resets ends at the latest after a minute.
constexpr int64_t kStrobeAfterResetNs = 10'000'000'000;
constexpr int64_t kLatestPeriodNs = 60'000'000'000;
}  // namespace

bool IsPlantScenario(std::string_view name) {
  return std::find(std::begin(kPlantScenarios), std::end(kPlantScenarios), name) !=
         std::end(kPlantScenarios);
}

std::vector<CyclePlan> SampleMouldCycles() {
  std::vector<CyclePlan> cycles;
  for (uint16_t position = 1; position <= 4; ++position) {
    CyclePlan c;
    c.position = position;
    c.periodNs = kLatestPeriodNs;
    c.afterResetNs = kStrobeAfterResetNs;
    // Measuring is allowed while the machine makes the cycle: the control log samples the
    // shots and ends with them.
    c.measuringInIdle = false;
    c.mainNumber = 100 + position;
    c.subNumber = 1;
    // Moulds 1 and 2 are shot on head 1, mould 3 on head 2, mould 4 on head 1 and then 2.
    if (position == 3) {
      c.shots = {ShotPlan{.head = 2}};
    } else if (position == 4) {
      c.shots = {ShotPlan{.head = 1}, ShotPlan{.head = 2}};
    } else {
      c.shots = {ShotPlan{.head = 1}};
    }
    cycles.push_back(c);
  }
  return cycles;
}

void StartPlantScenario(Plant& plant, std::string_view name) {
  // The PLC reports its display values in both, cycles or not.
  plant.sequencer.displayWords = true;
  if (name == "idle") {
    plant.dosingMachine.SetMeasuringAllowed(false);
    return;
  }
  plant.sequencer.Run(SampleMouldCycles(), plant.dosingMachine.Now() + kFirstStrobeNs, true);
}

}  // namespace sim
