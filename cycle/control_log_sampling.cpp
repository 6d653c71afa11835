/*
 * Collects the running cycle's measured values and card inputs into the control-log buffer.
 * SampleControlLog is meant to be called repeatedly and decides itself whether a sample is due,
 * while ClearControlLog restarts the index for a new cycle. Buffer, index, last time and the
 * sampled flag live in one module state, reached from other units through references.
 */
#include "cycle/control_log_sampling.h"

#include "cycle/cycle_variables.h"
#include "cycle/flow_measurement.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/set_flow_output.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/preset_counters.h"

namespace cycle {

namespace {
struct ControlLogState {
  ControlLogBufferType* buffer = nullptr;
  uint16_t index = 0;
  int32_t lastSampleTime = 0;
  uint8_t sampled = 0;
};
platform::Global<ControlLogState> controlLog;

// The flow cards are read through memory, the I/O cards below through a port.
uint8_t FlowCardInputByte(const machine::FarAddress& base) {
  return platform::MemRead8(base.segment,
                            static_cast<uint16_t>(base.offset + machine::kFlowCardInputOffset));
}

uint8_t IoCardInputByte(uint16_t base) {
  return platform::In8(static_cast<uint16_t>(base + machine::kIoDigitalOffset));
}
}  // namespace

ControlLogBufferType*& ControlLogBuffer = controlLog->buffer;
uint16_t& ControlLogIndex = controlLog->index;
int32_t& LastSampleTime = controlLog->lastSampleTime;
uint8_t& ControlLogSampled = controlLog->sampled;

bool TakeControlLogBuffer() {
  if (ControlLogBuffer == nullptr) ControlLogBuffer = platform::NewRecord<ControlLogBufferType>();
  return ControlLogBuffer != nullptr;
}

// LastSampleTime is left alone, so the interval runs on across cycles.
void ClearControlLog() {
  if (TakeControlLogBuffer()) *ControlLogBuffer = ControlLogBufferType{};
  ControlLogIndex = 0;
}

void SampleControlLog() {
  const services::ConfigRecordType& config = services::ConfigRecord;
  if (config.ControlLogOn == 0) return;
  const int32_t now = platform::kit::TimeMs();
  // Past midnight the time of day starts low again: the interval starts afresh.
  if (now < LastSampleTime) {
    LastSampleTime = now;
    return;
  }
  // Strictly more than the interval must pass: with 2 ticks, 110 ms, after a sample at 1000 the
  // next is due from 1111.
  if (LastSampleTime + config.ControlLogInterval * kControlLogTickMs >= now) return;
  // Tested before LastSampleTime moves, so a failed allocation is tried again at the next call.
  if (!TakeControlLogBuffer()) return;
  LastSampleTime = now;

  ControlLogSample& sample = ControlLogBuffer->Samples[ControlLogIndex];
  for (int k = 1; k <= 6; ++k) {
    sample.Flow[k] = ActualValues.Flow[k];
    sample.Pressure[k] = ActualValues.Pressure[k];
    sample.DacValue[k] =
        static_cast<int16_t>(platform::Trunc(machine::RegulationState[k].DacValue));
  }
  sample.Time = now;
  sample.FlowCard1Input = FlowCardInputByte(machine::FlowCard1Base);
  sample.FlowCard2Input = FlowCardInputByte(machine::FlowCard2Base);
  sample.IoCard1Input = IoCardInputByte(machine::kIoCard1Base);
  sample.IoCard2Input = IoCardInputByte(machine::kIoCard2Base);
  // Samples 1 and 2 carry cycle data beside their own measurements.
  if (ControlLogIndex == 1) sample.CycleInfo = CurrentMould;
  if (ControlLogIndex == 2)
    sample.CycleInfo = services::ConsumptionRecord->GoodShotsOfMould[CurrentMould];
  ControlLogSampled = 1;

  // Holding the index at 300 keeps later writes inside the array.
  if (++ControlLogIndex > kLastControlLogSample) ControlLogIndex = kLastControlLogSample;
}

}  // namespace cycle
