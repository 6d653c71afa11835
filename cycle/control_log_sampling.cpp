#include "cycle/control_log_sampling.h"

#include "platform/pascal/runtime.h"
#include "platform/pc/module_state.h"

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
