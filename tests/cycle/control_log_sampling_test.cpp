// Control-log samples: taken at their interval, across midnight, up to the 300-sample cap,
// and each one's bytes against the 72-byte layout.
#include "cycle/control_log_sampling.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cycle/flow_measurement.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "services/preset_counters.h"
#include "tests/cycle/measuring_fixture.h"

namespace {

using cycle::ControlLogBuffer;
using cycle::ControlLogIndex;
using platform::Real6;

class ControlLogSamplingTest : public testsupport::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    services::TakeConsumptionRecord();
    Config().ControlLogOn = 1;
    Config().ControlLogInterval = 2;  // 110 ms
    cycle::ClearControlLog();
  }
  void WaitMs(int64_t ms) { Pc().clock.Wait(ms * platform::kNsPerMs); }
  // The times of the samples taken so far.
  std::vector<int32_t> SampleTimes() const {
    std::vector<int32_t> times;
    for (int i = 0; i < ControlLogIndex; ++i) times.push_back(ControlLogBuffer->Samples[i].Time);
    return times;
  }
};

TEST_F(ControlLogSamplingTest, SamplesAtTheirInterval) {
  // Calls every 50 ms: a sample at the first call later than 110 ms after the last.
  for (int i = 0; i < 10; ++i) {
    cycle::SampleControlLog();
    WaitMs(50);
  }
  const std::vector<int32_t> t = SampleTimes();
  ASSERT_EQ(t.size(), 4u);
  for (std::size_t i = 1; i < t.size(); ++i) EXPECT_NEAR(t[i] - t[i - 1], 150, 1) << i;
  EXPECT_EQ(cycle::ControlLogSampled, 1);

  // Interval 0: every call whose millisecond time is later than the last sample's.
  Config().ControlLogInterval = 0;
  cycle::ClearControlLog();
  WaitMs(2);
  cycle::SampleControlLog();
  cycle::SampleControlLog();  // within the same millisecond
  WaitMs(1);
  cycle::SampleControlLog();
  EXPECT_EQ(ControlLogIndex, 2);

  // Switched off: nothing, and the buffer stays as cleared.
  Config().ControlLogOn = 0;
  cycle::ClearControlLog();
  cycle::ControlLogSampled = 0;
  WaitMs(500);
  cycle::SampleControlLog();
  EXPECT_EQ(ControlLogIndex, 0);
  EXPECT_EQ(cycle::ControlLogSampled, 0);
  EXPECT_EQ(ControlLogBuffer->Samples[0].Time, 0);
}

TEST_F(ControlLogSamplingTest, AcrossMidnight) {
  plant.reset();
  Restart({{"START", "2026-03-02 23:59:59"}});
  plant = sim::InstallPlant(Pc());
  SetUp();
  for (int i = 0; i < 20; ++i) {
    cycle::SampleControlLog();
    WaitMs(50);
  }
  const std::vector<int32_t> t = SampleTimes();
  // Before midnight samples 150 ms apart; the first call after it takes none and starts
  // the interval again, so sampling goes on one interval later.
  ASSERT_GE(t.size(), 3u);
  EXPECT_GT(t[0], 86399000);
  std::size_t after = 0;
  while (after < t.size() && t[after] > 86000000) ++after;
  ASSERT_LT(after, t.size());
  EXPECT_GE(t[after], 150);
  EXPECT_LE(t[after], 220);
}

TEST_F(ControlLogSamplingTest, TheLastSampleTakesEveryFurtherOne) {
  Config().ControlLogInterval = 0;
  for (int i = 0; i < 301; ++i) {
    cycle::SampleControlLog();
    WaitMs(1);
  }
  EXPECT_EQ(ControlLogIndex, 300);
  const int32_t last = ControlLogBuffer->Samples[300].Time;
  WaitMs(5);
  cycle::ActualValues.Pressure[3] = 77;
  cycle::SampleControlLog();
  EXPECT_EQ(ControlLogIndex, 300);
  EXPECT_EQ(ControlLogBuffer->Samples[300].Time, last + 6);
  EXPECT_EQ(static_cast<int16_t>(ControlLogBuffer->Samples[300].Pressure[3]), 77);
  EXPECT_EQ(ControlLogBuffer->Samples[299].Time, last - 1);
}

TEST_F(ControlLogSamplingTest, BytesOfASample) {
  const double flows[6] = {1, 2, 0.5, 3, 10, 100};
  const int16_t pressures[6] = {150, -2, 0, 600, 1, 256};
  const double dac[6] = {1234.7, 0, 4095, 0.9, 100, 2048.5};
  for (int k = 1; k <= 6; ++k) {
    cycle::ActualValues.Flow[k] = flows[k - 1];
    cycle::ActualValues.Pressure[k] = pressures[k - 1];
    machine::RegulationState[k].DacValue = dac[k - 1];
  }
  DosingMachine().SetStrobe(true);
  DosingMachine().SetMeasuringAllowed(true);
  DosingMachine().SetFlowCardInput(2, 7, true);
  DosingMachine().SetEarlyStop(true);
  DosingMachine().SetOpenRequest(2, true);
  cycle::CurrentMould = 1234;
  services::ConsumptionRecord->GoodShotsOfMould[1234] = 50000;
  ControlLogBuffer->Samples[3].CycleInfo = 9;  // left over: only samples 1 and 2 are written
  for (int i = 0; i < 4; ++i) {
    cycle::SampleControlLog();
    WaitMs(120);
  }

  const uint8_t* bytes = reinterpret_cast<const uint8_t*>(ControlLogBuffer);
  const int32_t time = ControlLogBuffer->Samples[1].Time;
  // Written from the layout: six Reals, six pressures, six DAC values, the time, four
  // input bytes and the mould number.
  const uint8_t expected[72] = {
      0x81, 0, 0, 0, 0, 0, 0x82, 0, 0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0,           // 1, 2, 0.5
      0x82, 0, 0, 0, 0, 0x40, 0x84, 0, 0, 0, 0, 0x20, 0x87, 0, 0, 0, 0, 0x48,  // 3, 10, 100
      0x96, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x58, 0x02, 0x01, 0x00, 0x00, 0x01,  // pressures
      0xD2, 0x04, 0x00, 0x00, 0xFF, 0x0F, 0x00, 0x00, 0x64, 0x00, 0x00, 0x08,  // DAC values
      static_cast<uint8_t>(time), static_cast<uint8_t>(time >> 8), static_cast<uint8_t>(time >> 16),
      static_cast<uint8_t>(time >> 24), 0xFA, 0x7F, 0x7F,
      0xF7,                    // strobe and measuring allowed; card 2 bit 7; early stop;
                               // head 2's request
      0xD2, 0x04, 0x00, 0x00,  // mould 1234
  };
  EXPECT_EQ(std::vector<uint8_t>(bytes + 72, bytes + 144),
            std::vector<uint8_t>(expected, expected + 72));
  // 08:00 and a little: the time of day in milliseconds.
  EXPECT_GT(time, 8 * 3600 * 1000);
  EXPECT_LT(time, 8 * 3600 * 1000 + 2000);
  // Sample 0 leaves the count to the writer; sample 2 has the mould's good shots, widened
  // without sign; sample 3 keeps what it held.
  EXPECT_EQ(ControlLogBuffer->Samples[0].CycleInfo, 0);
  EXPECT_EQ(std::vector<uint8_t>(bytes + 2 * 72 + 68, bytes + 2 * 72 + 72),
            (std::vector<uint8_t>{0x50, 0xC3, 0x00, 0x00}));
  EXPECT_EQ(ControlLogBuffer->Samples[3].CycleInfo, 9);
}

}  // namespace
