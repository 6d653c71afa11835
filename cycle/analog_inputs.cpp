#include "cycle/analog_inputs.h"

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/limits.h"
#include "machine/io_cards.h"
#include "machine/set_flow_output.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"

namespace cycle {

namespace {

using platform::Real6;

platform::Global<platform::Array<AnalogSampleRingType, 1, 2>> rings;

constexpr uint8_t kLowestCount = 2;
constexpr uint8_t kHighestCount = kAnalogRingSlots;

// A 4 mA transmitter reads 819 (0 degrees, 0 bar); 32.76 steps a degree, 5.46 a bar.
constexpr int32_t kZeroReading = 819;
constexpr Real6 kStepsPerDegree = 32.76;
constexpr Real6 kStepsPerBar = 5.46;
// A resistance thermometer reads 40 steps a degree from 0.
constexpr Real6 kRtdStepsPerDegree = 40;
constexpr int32_t kHighestPressure = 600;  // bar: a higher reading is a broken line
constexpr Real6 kLowestTemperatureTolerance = 0.1;

// The averaging count a conversion works with, whatever the configuration in memory holds.
uint16_t CountOf(uint8_t configured) {
  if (configured < kLowestCount) return kLowestCount;
  if (configured > kHighestCount) return kHighestCount;
  return configured;
}

uint8_t BringIntoRange(uint8_t configured) {
  return static_cast<uint8_t>(CountOf(configured));
}

uint16_t CountForChannel(uint8_t channel) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  return CountOf(channel < 4 ? config.SamplesChannels0To3 : config.SamplesChannels4To7);
}

// The card's conversion sequence for one channel; the last write starts the conversion of
// the next channel already.
uint16_t Convert(uint16_t base, uint8_t channel) {
  using platform::Out8;
  using platform::kit::Delay;
  Out8(base, channel | 0x78);
  Out8(base, channel | 0x68);
  Delay(1);
  Out8(base, channel | 0xF8);
  Delay(1);
  Out8(base, channel | 0x58);
  Out8(base, channel | 0x50);
  Delay(2);
  const uint16_t low = platform::In8(base);
  Out8(base, channel | 0x70);
  Delay(2);
  const uint16_t high = platform::In8(base);
  Out8(base, channel);
  Delay(1);
  Out8(base, static_cast<uint8_t>((channel + 1) | 0xF8));
  return static_cast<uint16_t>((high * 256 + low) & 0x0FFF);
}

uint16_t ReadAnalogCard(int card, uint8_t channel) {
  const uint16_t reading = Convert(card == 1 ? machine::kIoCard1Base : machine::kIoCard2Base,
                                   static_cast<uint8_t>(channel & 7));
  AnalogSampleRingType& ring = AnalogSampleRing[card];
  const uint16_t count = CountForChannel(channel);
  platform::Array<uint16_t, 1, kAnalogRingSlots>& slots = ring.Samples[channel];
  const uint16_t index = channel < 4 ? ring.IndexA : ring.IndexB;
  slots[index] = reading;
  // The index runs up from 1 after the ring was emptied, so the slots written are 1..the
  // highest index. Only they count: an empty slot is no reading of 0, and the first cycle
  // after a configuration load, when the machine allowed no measuring in the idle time,
  // would otherwise see its temperatures and pressures far too low and end its shot.
  uint16_t filled = ring.Filled[channel];
  if (index > filled) ring.Filled[channel] = filled = index;
  const uint16_t n = filled < count ? filled : count;
  uint32_t sum = 0;
  for (int slot = 1; slot <= n; ++slot) sum += slots[slot];
  return static_cast<uint16_t>(sum / n);
}

Real6 Temperature(int32_t reading) {
  if (services::ConfigRecord.TemperatureInput == 0)
    return Real6(reading < 0 ? -reading : reading) / kRtdStepsPerDegree;
  Real6 t = Real6(reading - kZeroReading) / kStepsPerDegree;
  return t < Real6(0) ? Real6(0) : t;
}

int16_t Pressure(int32_t reading) {
  int32_t p = platform::Trunc(Real6(reading - kZeroReading) / kStepsPerBar);
  if (p > kHighestPressure) p = 0;
  if (p < 0) p = 0;
  return static_cast<int16_t>(p);
}

// Codes of component k: temperature 13 + 2(k-1) high, one more low; pressure 25 + 2(k-1).
void CheckBand(bool above, bool below, bool aboveWarning, bool belowWarning, uint8_t highCode) {
  if (above) AddError(highCode);
  if (below) AddError(highCode + 1);
  if (aboveWarning) AddWarning(highCode);
  if (belowWarning) AddWarning(static_cast<uint8_t>(highCode + 1));
}

bool ReadAnalogInputs(int card) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  const int first = 3 * card - 2;
  // Temperatures on channels 0..2, channel 3 unused, pressures on 4..6, channel 7 unused.
  for (int i = 0; i < 3; ++i) {
    const int k = first + i;
    const int32_t reading = ReadAnalogCard(card, static_cast<uint8_t>(i));
    ActualValues.Temperature[k] = Temperature(reading + config.AnalogOffsets[k]);
  }
  ReadAnalogCard(card, 3);
  for (int i = 0; i < 3; ++i) {
    const int k = first + i;
    const int32_t reading = ReadAnalogCard(card, static_cast<uint8_t>(4 + i));
    ActualValues.Pressure[k] = Pressure(reading + config.AnalogOffsets[6 + k]);
  }
  ReadAnalogCard(card, 7);

  AnalogSampleRingType& ring = AnalogSampleRing[card];
  if (++ring.IndexA > CountForChannel(0)) ring.IndexA = 1;
  if (++ring.IndexB > CountForChannel(4)) ring.IndexB = 1;

  if (CurrentHead != card) return true;
  const LimitTableType& limits = LimitTable;
  if (services::ToleranceRecord.TemperatureAlarmTolerance > kLowestTemperatureTolerance) {
    for (int k = first; k < first + 3; ++k) {
      if (config.Components[k].TemperatureMeasured == 0) continue;
      const Real6 t = ActualValues.Temperature[k];
      CheckBand(t > limits.TemperatureAlarm[k].High,
                t<limits.TemperatureAlarm[k].Low, t> limits.TemperatureWarning[k].High,
                t < limits.TemperatureWarning[k].Low, static_cast<uint8_t>(13 + 2 * (k - 1)));
    }
  }
  // Only components with a set pressure in the running shot; the set values come from the
  // cycle's copy of the mould record, so a pass never touches a mould file.
  if (CurrentShot < 1 || CurrentShot > 3) return true;
  const services::ShotBlock& block = machine::CurrentMouldRecord.Shot(CurrentShot);
  for (int k = first; k < first + 3; ++k) {
    if (config.Components[k].PressureMeasured == 0 || !(block.SetPressure[k] > 0)) continue;
    const int16_t p = ActualValues.Pressure[k];
    CheckBand(p > limits.PressureAlarm[k].High,
              p<limits.PressureAlarm[k].Low, p> limits.PressureWarning[k].High,
              p < limits.PressureWarning[k].Low, static_cast<uint8_t>(25 + 2 * (k - 1)));
  }
  return true;
}

}  // namespace

platform::Array<AnalogSampleRingType, 1, 2>& AnalogSampleRing = rings.get();

void ClearAnalogBuffers() {
  AnalogSampleRing[1] = AnalogSampleRingType{};
  AnalogSampleRing[2] = AnalogSampleRingType{};
  // A mean needs two slots at least, and the ring has no more than 64.
  services::ConfigRecordType& config = services::ConfigRecord;
  config.SamplesChannels0To3 = BringIntoRange(config.SamplesChannels0To3);
  config.SamplesChannels4To7 = BringIntoRange(config.SamplesChannels4To7);
}

uint16_t ReadAnalogCard1(uint8_t Channel) {
  return ReadAnalogCard(1, Channel);
}

uint16_t ReadAnalogCard2(uint8_t Channel) {
  return ReadAnalogCard(2, Channel);
}

bool ReadAnalogInputsHead1() {
  return ReadAnalogInputs(1);
}

bool ReadAnalogInputsHead2() {
  return ReadAnalogInputs(2);
}

}  // namespace cycle
