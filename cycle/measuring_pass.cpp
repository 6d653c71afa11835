#include "cycle/measuring_pass.h"

#include "cycle/analog_inputs.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/limits.h"
#include "cycle/process_screen.h"
#include "cycle/shot_log_record.h"
#include "machine/io_cards.h"
#include "platform/kit/crt.h"
#include "platform/pascal/format.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/startup_units.h"

namespace cycle {

namespace {

using platform::Real6;
using platform::kit::FastWrite;

constexpr uint8_t kRowFlow = 19;
constexpr uint8_t kRowPressure = 20;
constexpr uint8_t kRowPercentage = 21;
constexpr uint8_t kRowTemperature = 22;
constexpr uint8_t kRowShotTime = 10;

// Component k's column: flows and percentages from 22, pressures from 26, temperatures
// from 25, 9 columns apart.
int Column(int first, int k) {
  return first + 9 * (k - 1);
}

void ShowAnalogValues(int firstComponent) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  for (int k = firstComponent; k < firstComponent + 3; ++k) {
    if (config.Components[k].PressureMeasured != 0)
      FastWrite(platform::IntStr(static_cast<int16_t>(ActualValues.Pressure[k]), 4), kRowPressure,
                Column(26, k), kActualShotAttr);
    if (config.Components[k].TemperatureMeasured != 0)
      FastWrite(platform::RealStr(ActualValues.Temperature[k], 5, 1), kRowTemperature,
                Column(25, k), kActualShotAttr);
  }
}

// Readings of 99 s or more are taken again; at most this many readings are made, the last
// one standing whatever it shows (a timer correction of 99 s or more keeps every reading
// up there).
constexpr int kShotTimeReadings = 3;
constexpr Real6 kHighestShotTime = 99;
constexpr uint8_t kLatchCounter2 = 0x80;

// Counter 2 latched and read low byte, high byte, with the interrupts off so that nothing
// comes between the two bytes; the milliseconds since the restart from FFFFh.
uint16_t ElapsedMs(uint16_t base) {
  platform::DisableInterrupts();
  platform::Out8(static_cast<uint16_t>(base + machine::kIoTimerControlOffset), kLatchCounter2);
  platform::kit::Delay(2);
  const uint16_t low = platform::In8(static_cast<uint16_t>(base + machine::kIoCounter2Offset));
  const uint16_t high = platform::In8(static_cast<uint16_t>(base + machine::kIoCounter2Offset));
  platform::EnableInterrupts();
  return static_cast<uint16_t>(0xFFFF - (high * 256 + low));
}

}  // namespace

void MeasureAndShowActualValues() {
  ClearErrorBuffer();
  if (ReadAnalogInputsHead1()) ShowAnalogValues(1);
  if (ReadAnalogInputsHead2()) ShowAnalogValues(4);
  if (!ReadFlowCards()) return;
  const services::ConfigRecordType& config = services::ConfigRecord;
  for (int k = 1; k <= 6; ++k) {
    if (config.Components[k].FlowMeasured == 0) continue;
    FastWrite(platform::RealStr(ActualValues.Flow[k], 8, 1), kRowFlow, Column(22, k),
              kActualShotAttr);
    FastWrite(platform::RealStr(ActualValues.Percentage[k], 8, 2), kRowPercentage, Column(22, k),
              kActualShotAttr);
  }
}

void ReadShotTime(uint8_t Head) {
  const uint16_t base = Head == 1 ? machine::kIoCard1Base : machine::kIoCard2Base;
  const Real6 correction = services::SystemRecord.HeadTimerCorrection[Head == 1 ? 1 : 2];
  Real6 t;
  for (int reading = 1;; ++reading) {
    t = Real6(ElapsedMs(base)) / Real6(1000) + correction;
    if (t > kHighestShotTime) {
      // The dropped byte turns the flip-flop: the next reading takes its bytes the other
      // way round, as the card always did.
      platform::In8(static_cast<uint16_t>(base + machine::kIoCounter2Offset));
      services::Beep(5000, 50);
    }
    if (t < kHighestShotTime || reading == kShotTimeReadings) break;
  }
  ActualValues.ShotTime = t;
  if (t > Real6(0) && t > LimitTable.ShotTimeMaximum) {
    AddError(Head == 1 ? 41 : 43);
    ErrorBuffer.ShotTimeHigh = true;
  }
  FastWrite(platform::RealStr(t, 6, 2), kRowShotTime, 18, kActualShotAttr);
  Real6 total = t;
  if (CurrentShot == 2) total = ShotRecords[1].Actual.ShotTime + t;
  if (CurrentShot == 3) total = ShotRecords[1].Actual.ShotTime + ShotRecords[2].Actual.ShotTime + t;
  FastWrite(platform::RealStr(total, 6, 2), kRowShotTime, 44, kActualShotAttr);
  CycleTotals.ActualTotalTime = total;
}

}  // namespace cycle
