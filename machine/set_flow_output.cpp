#include "machine/set_flow_output.h"

#include "platform/pc/module_state.h"
#include "platform/pc/standin.h"

namespace machine {

namespace {
struct SetFlowState {
  platform::Array<RegulationEntry, 1, 6> regulation{};
  services::MouldRecord currentMouldRecord{};
};
platform::Global<SetFlowState> setFlows;
}  // namespace

platform::Array<RegulationEntry, 1, 6>& RegulationState = setFlows->regulation;
services::MouldRecord& CurrentMouldRecord = setFlows->currentMouldRecord;

void InitDacBoards(uint8_t) { platform::StandIn("InitDacBoards"); }

}  // namespace machine
