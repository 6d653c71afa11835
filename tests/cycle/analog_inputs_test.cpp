// The analog inputs: the card's conversion sequence, the moving mean over the ring, the
// scaling of temperatures and pressures at their boundaries, and the bands checked while
// the card's head shoots.
#include "cycle/analog_inputs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/limits.h"
#include "platform/pc/pc.h"
#include "tests/cycle/measuring_fixture.h"

namespace {

using cycle::ActualValues;
using platform::Real6;
using testsupport::Copy;
using testsupport::Near;

class AnalogInputsTest : public testsupport::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    Config().SamplesChannels0To3 = 2;
    Config().SamplesChannels4To7 = 2;
    cycle::ClearAnalogBuffers();
  }
  void Raw(int head, int channel, uint16_t raw) {
    DosingMachine().SetAnalogRaw(head, channel, raw);
  }
  // Enough passes of both cards for every mean to stand at the reading.
  static void SettledPasses(int n = 2) {
    for (int i = 0; i < n; ++i) {
      cycle::ReadAnalogInputsHead1();
      cycle::ReadAnalogInputsHead2();
    }
  }
};

TEST_F(AnalogInputsTest, OneConversionOnTheCardsPort) {
  Raw(2, 5, 0xABC);
  Pc().bus.StartTrace();
  const int64_t start = Pc().clock.Now();
  // Without the pass around it the ring does not move on: each reading goes into slot 1,
  // and slot 2, still empty, is left out of the mean.
  EXPECT_EQ(cycle::ReadAnalogCard2(5), 0xABC);
  const std::vector<std::string> expected = {
      "out 0380 7D",   "out 0380 6D", "out 0380 FD",   "out 0380 5D", "out 0380 55",
      "in 0380 -> BC", "out 0380 75", "in 0380 -> 0A", "out 0380 05", "out 0380 FE",
  };
  EXPECT_EQ(TraceLines(), expected);
  EXPECT_GE(Pc().clock.Now() - start, 7 * platform::kNsPerMs);
}

TEST_F(AnalogInputsTest, MovingMeanOverTheReadingsTaken) {
  // A resistance thermometer: the temperature is the mean / 40. Until the ring has N
  // readings the mean is of those taken since it was emptied: an empty slot is no reading.
  struct Case {
    uint8_t configured, inMemory;
    std::vector<uint16_t> readings;  // one a pass
    std::vector<double> temperatures;
  };
  const Case cases[] = {
      {4, 4, {2000, 2000, 4000, 4000, 4000, 4000}, {50, 50, 66.65, 75, 87.5, 100}},
      {0, 2, {2000, 4000, 4000}, {50, 75, 100}},
      {1, 2, {2000, 4000, 4000}, {50, 75, 100}},
      {100, 64, {2000, 4000}, {50, 75}},
  };
  for (const Case& c : cases) {
    Config().SamplesChannels0To3 = c.configured;
    cycle::ClearAnalogBuffers();
    EXPECT_EQ(Config().SamplesChannels0To3, c.inMemory);
    for (std::size_t i = 0; i < c.readings.size(); ++i) {
      Raw(1, 0, c.readings[i]);
      cycle::ReadAnalogInputsHead1();
      EXPECT_TRUE(Near(ActualValues.Temperature[1], c.temperatures[i])) << int(c.configured);
    }
  }
  // Round the whole ring of 64 and more: 2000 in every slot but the last reading's.
  Raw(1, 0, 2000);
  for (int i = 0; i < 70; ++i) cycle::ReadAnalogInputsHead1();
  Raw(1, 0, 4000);
  cycle::ReadAnalogInputsHead1();
  EXPECT_TRUE(Near(ActualValues.Temperature[1], (63 * 2000 + 4000) / 64 / 40.0));
  EXPECT_EQ(Copy(cycle::AnalogSampleRing[1].IndexA), 10);
  // A count written over the ring after the clearing still stops at its 64 slots.
  Config().SamplesChannels0To3 = 200;
  Raw(1, 0, 2000);
  for (int i = 0; i < 70; ++i) cycle::ReadAnalogInputsHead1();
  EXPECT_TRUE(Near(ActualValues.Temperature[1], 50));

  // Each group of channels keeps its own count and ring index: 2 readings for the
  // temperatures of channels 0..3, 4 for the pressures of channels 4..7.
  Config().SamplesChannels0To3 = 2;
  Config().SamplesChannels4To7 = 4;
  cycle::ClearAnalogBuffers();
  struct Pass {
    uint16_t temperatureRaw, pressureRaw;  // channels 0 and 4
    double temperature;
    int16_t pressure;
  };
  const Pass passes[] = {
      {2000, 1365, 50, 100}, {2000, 1365, 50, 100},  {2000, 1365, 50, 100},  {2000, 1365, 50, 100},
      {4000, 1911, 75, 124}, {4000, 1911, 100, 150}, {4000, 1911, 100, 174}, {4000, 1911, 100, 200},
  };
  for (const Pass& p : passes) {
    Raw(1, 0, p.temperatureRaw);
    Raw(1, 4, p.pressureRaw);
    cycle::ReadAnalogInputsHead1();
    EXPECT_TRUE(Near(ActualValues.Temperature[1], p.temperature));
    EXPECT_EQ(Copy(ActualValues.Pressure[1]), p.pressure);
  }
  EXPECT_EQ(Copy(cycle::AnalogSampleRing[1].IndexA), 1);
  EXPECT_EQ(Copy(cycle::AnalogSampleRing[1].IndexB), 1);
}

TEST_F(AnalogInputsTest, TemperatureAndPressureScales) {
  struct Case {
    uint8_t input;  // 0 resistance thermometer, else transmitter
    uint16_t raw;
    int16_t offset;
    double temperature;
    int16_t pressure;  // the same reading on a pressure channel
  };
  const Case cases[] = {
      {1, 819, 0, 0.0, 0},           {1, 700, 0, 0.0, 0},  // below 4 mA: no negative values
      {1, 4095, 0, 100.0, 600},      {0, 4095, 0, 102.375, 600},
      {0, 0, -40, 1.0, 0},            // the thermometer's value is taken positive
      {1, 4095, 10, 100.3052503, 0},  // 601 bar is more than a line can give
      {1, 3000, 0, 66.5750916, 399},  // Trunc(2181 / 5.46)
      {1, 1365, 0, 16.6666667, 100},  // 546 / 5.46 = 100 exactly
  };
  for (const Case& c : cases) {
    Config().TemperatureInput = c.input;
    for (int k = 1; k <= 6; ++k) {
      Config().AnalogOffsets[k] = c.offset;
      Config().AnalogOffsets[6 + k] = c.offset;
    }
    for (int head = 1; head <= 2; ++head)
      for (int ch = 0; ch < 8; ++ch) Raw(head, ch, c.raw);
    SettledPasses();
    for (int k = 1; k <= 6; ++k) {
      EXPECT_NEAR(ActualValues.Temperature[k].ToDouble(), c.temperature, 5e-8) << c.raw;
      EXPECT_EQ(Copy(ActualValues.Pressure[k]), c.pressure) << c.raw << " " << c.offset;
    }
  }
}

TEST_F(AnalogInputsTest, BandsCheckedWhileTheCardsHeadShoots) {
  // Set pressures 150 on every component of shot 1, 0 on shot 2.
  for (int k = 1; k <= 6; ++k) {
    Mould(1).Shot1.SetPressure[k] = 150;
    Component(k).PressureMeasured = 1;
    Component(k).TemperatureMeasured = 1;
    cycle::LimitTable.TemperatureAlarm[k] = {Real6(30), Real6(20)};
    cycle::LimitTable.TemperatureWarning[k] = {Real6(27), Real6(23)};
    cycle::LimitTable.PressureAlarm[k] = {172, 127};
    cycle::LimitTable.PressureWarning[k] = {162, 138};
  }
  Tolerance().TemperatureAlarmTolerance = 20;
  struct Case {
    const char* what;
    uint8_t head, shot;
    int component;
    double temperature;  // degrees, resistance thermometer
    int16_t pressure;
    std::vector<uint16_t> errors;
    std::vector<uint8_t> warnings;
  };
  const Case cases[] = {
      {"inside", 1, 1, 1, 25, 150, {}, {}},
      {"hot", 1, 1, 1, 31, 150, {13}, {13}},
      {"warm", 1, 1, 2, 28, 150, {}, {15}},
      {"at the alarm limit", 1, 1, 3, 30, 150, {}, {17}},
      {"cold on card 2", 2, 1, 4, 19, 150, {20}, {20}},
      {"pressure high", 1, 1, 2, 25, 180, {27}, {27}},
      {"pressure at the limits", 2, 1, 6, 25, 127, {}, {36}},
      {"pressure low", 2, 1, 5, 25, 100, {34}, {34}},
      {"card 1 while head 2 shoots", 2, 1, 1, 40, 100, {}, {}},
      {"no set pressure in shot 2", 1, 2, 1, 25, 100, {}, {}},
      {"shot 4 compares no pressure", 1, 4, 1, 25, 100, {}, {}},
  };
  Config().TemperatureInput = 0;
  for (const Case& c : cases) {
    UseMould(1, c.shot == 4 ? 1 : c.shot, c.head);
    cycle::CurrentShot = c.shot;
    for (int k = 1; k <= 6; ++k) {
      const int head = k <= 3 ? 1 : 2, channel = (k - 1) % 3;
      const bool it = k == c.component;
      Raw(head, channel, sim::DosingMachine::TemperatureRawRtd(it ? c.temperature : 25));
      Raw(head, 4 + channel, sim::DosingMachine::PressureRaw(it ? c.pressure : 150));
    }
    SettledPasses();
    cycle::ClearErrorBuffer();
    SettledPasses(1);
    std::vector<uint16_t> errors;
    for (uint16_t code : cycle::ErrorBuffer.ErrorCodes)
      if (code != 0) errors.push_back(code);
    uint32_t warnings = 0;
    for (uint8_t code : c.warnings) warnings |= cycle::WarningBit(code);
    EXPECT_EQ(errors, c.errors) << c.what;
    EXPECT_EQ(cycle::WarningSet, warnings) << c.what;
  }
  // A temperature tolerance of 0.1 % or less switches the temperature checks off.
  Tolerance().TemperatureAlarmTolerance = 0.1;
  UseMould(1, 1, 1);
  Raw(1, 0, sim::DosingMachine::TemperatureRawRtd(40));
  Raw(1, 4, sim::DosingMachine::PressureRaw(150));
  SettledPasses();
  cycle::ClearErrorBuffer();
  SettledPasses(1);
  EXPECT_EQ(cycle::ErrorBuffer.ErrorCount, 0);
  EXPECT_EQ(cycle::WarningSet, 0u);
}

}  // namespace
