#include "cycle/flow_measurement.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
platform::Global<ComponentWeightTableType> componentWeights;
platform::Global<ActualValuesRecord> actualValues;
}  // namespace

ComponentWeightTableType& ComponentWeightTable = componentWeights.get();
ActualValuesRecord& ActualValues = actualValues.get();

}  // namespace cycle
