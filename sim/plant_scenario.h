// What the simulated plant does in a program run, chosen by the setting PLANT (PC_PLANT):
//   cycles  (default) the machine brings the sample moulds at positions 1 to 4 in turn, the
//           PLC telling each position; the first strobe 3 s after the start, each next one
//           10 s after the collector reset the cycle before; measuring-allowed on from the
//           strobe until the machine ends the cycle's shots
//   idle    no strobe ever, measuring-allowed off
// In both the PLC keeps its display words up to date (CycleSequencer::displayWords).
#pragma once

#include <string_view>
#include <vector>

#include "sim/cycle_sequencer.h"

namespace sim {

class Plant;

inline constexpr std::string_view kPlantScenarios[] = {"cycles", "idle"};

bool IsPlantScenario(std::string_view name);
// The cycles of the sample moulds 1 to 4 (mould 4 with a second shot on head 2).
std::vector<CyclePlan> SampleMouldCycles();
// Starts the scenario on the plant; the PC clock is at the program's start.
void StartPlantScenario(Plant& plant, std::string_view name);

}  // namespace sim
