#include "cycle/flow_measurement.h"

#include "platform/pc/module_state.h"

namespace cycle {

namespace {
platform::Global<ComponentWeightTableType> componentWeights;
}  // namespace

ComponentWeightTableType& ComponentWeightTable = componentWeights.get();

}  // namespace cycle
