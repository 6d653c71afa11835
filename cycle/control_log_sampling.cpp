#include "cycle/control_log_sampling.h"

#include "platform/module_state.h"
#include "platform/pascal/runtime.h"

namespace cycle {

namespace {
struct ControlLogState {
  ControlLogBufferType* buffer = nullptr;
};
platform::Global<ControlLogState> controlLog;
}  // namespace

ControlLogBufferType*& ControlLogBuffer = controlLog->buffer;

bool TakeControlLogBuffer() {
  if (ControlLogBuffer == nullptr) ControlLogBuffer = platform::NewRecord<ControlLogBufferType>();
  return ControlLogBuffer != nullptr;
}

}  // namespace cycle
