// Flow measurement and shot weight. (Storage of the component weights of the cycle; the
// measuring routines come later.)
#pragma once

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace cycle {

// Weights in kg of the cycle by [component 1..6][shot 1..3]; the three shots of one
// component lie next to each other. Cleared when the strobe starts a cycle.
using ComponentWeightTableType = platform::Array<platform::Array<platform::Real6, 1, 3>, 1, 6>;
static_assert(sizeof(ComponentWeightTableType) == 108);

extern ComponentWeightTableType& ComponentWeightTable;

}  // namespace cycle
