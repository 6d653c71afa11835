#include "machine/set_flow_output.h"

#include "platform/pc/module_state.h"

namespace machine {

namespace {
platform::Global<services::MouldRecord> currentMouldRecord;
}  // namespace

services::MouldRecord& CurrentMouldRecord = currentMouldRecord.get();

}  // namespace machine
