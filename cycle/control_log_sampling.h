// Control-log sampling. While a cycle runs, the collector samples the flows, pressures,
// set-flow outputs and the raw inputs of the cards at a fixed interval into a buffer of
// 301 samples; at the end of the cycle the whole buffer is written as one control-log file
// ("CTRLLOG\" + number + ".CTL"), 21672 bytes, which the control-log page shows and the
// install tool creates empty.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace cycle {

#pragma pack(push, 1)

// One sample, 72 bytes.
struct ControlLogSample {
  platform::Array<platform::Real6, 1, 6> Flow;  // g/s, the actual flows
  platform::Array<int16_t, 1, 6> Pressure;      // bar, the actual pressures
  platform::Array<int16_t, 1, 6> DacValue;      // the set-flow outputs, cut to whole steps
  int32_t Time;                                 // milliseconds of the day
  uint8_t FlowCard1Input;                       // raw input bytes, active low
  uint8_t FlowCard2Input;
  uint8_t IoCard1Input;
  uint8_t IoCard2Input;
  // Sample 0: the number of samples, written with the file; sample 1: the mould number;
  // sample 2: the mould's good-shot counter; every other sample 0.
  int32_t CycleInfo;
};

// The whole control-log record: samples 0 to 300, sample i at byte 72 x i.
struct ControlLogBufferType {
  platform::Array<ControlLogSample, 0, 300> Samples;
};

#pragma pack(pop)

static_assert(offsetof(ControlLogSample, Flow) == 0);
static_assert(offsetof(ControlLogSample, Pressure) == 36);
static_assert(offsetof(ControlLogSample, DacValue) == 48);
static_assert(offsetof(ControlLogSample, Time) == 60);
static_assert(offsetof(ControlLogSample, FlowCard1Input) == 64);
static_assert(offsetof(ControlLogSample, FlowCard2Input) == 65);
static_assert(offsetof(ControlLogSample, IoCard1Input) == 66);
static_assert(offsetof(ControlLogSample, IoCard2Input) == 67);
static_assert(offsetof(ControlLogSample, CycleInfo) == 68);
static_assert(sizeof(ControlLogSample) == 72);
static_assert(sizeof(ControlLogBufferType) == 21672);

inline constexpr uint16_t kLastControlLogSample = 300;
// The interval byte of the configuration counts PC timer ticks of 55 ms.
inline constexpr int32_t kControlLogTickMs = 55;

// A heap block taken at start-up and kept for the whole run; nil until then.
extern ControlLogBufferType*& ControlLogBuffer;
// Index of the next sample, 0..300; at 300 every further sample overwrites sample 300.
extern uint16_t& ControlLogIndex;
// Milliseconds of the day of the last sample (or of the first call after midnight); kept
// from cycle to cycle.
extern int32_t& LastSampleTime;
// Set when a sample is taken; the control-log writer writes a file only then, and clears
// it, so that a cycle given up before its first sample writes no file.
extern uint8_t& ControlLogSampled;

// Takes the buffer from the heap when it is not taken yet; false when the heap cannot hold it.
bool TakeControlLogBuffer();
// The cycle's preset step: the whole buffer 0 and the index 0.
void ClearControlLog();
// Takes one sample when the control log is on and its interval has passed since the last.
void SampleControlLog();

}  // namespace cycle
