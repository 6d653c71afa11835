// The bands of a shot from its set values and the tolerances: the worked examples, the shot
// block of shots 2 and 3, and the two ends where the sums would break (a set time that
// cancels the head's offset, pressure limits beyond 16 bits).
#include "cycle/limits.h"

#include <gtest/gtest.h>

#include "tests/cycle/measuring_fixture.h"

namespace {

using cycle::LimitTable;
using platform::Real6;
using testsupport::Copy;
using testsupport::Near;

class LimitsTest : public testsupport::MeasuringTest {
 protected:
  void SetUp() override {
    MeasuringTest::SetUp();
    services::ToleranceRecordType& t = Tolerance();
    t.ShotTimeTolerance = 0.2;
    t.FlowAlarmTolerance = 10;
    t.FlowWarningTolerance = 5;
    t.PressureAlarmTolerance = 15;
    t.PressureWarningTolerance = 8;
    t.WeightAlarmTolerance = 5;
    t.WeightWarningTolerance = 2;
    t.TemperatureAlarmTolerance = 20;
    t.TemperatureWarningTolerance = 10;
    t.MouldTemperatureAlarmTolerance = 10;
    t.MouldTemperatureWarningTolerance = 4;
    for (int k = 1; k <= 6; ++k) t.SetTemperature[k] = 20 + k;
    System().HeadTimeOffset[1] = 0.1;
    System().HeadTimeOffset[2] = 0.3;
    services::MouldRecord& m = Mould(1);
    m.SetMouldTemperature1 = 40;
    m.SetMouldTemperature2 = 50;
    Shot(m.Shot1, 2.0, 1.0, 50, 150);
    Shot(m.Shot2, 1.5, 0.6, 30, 120);
    Shot(m.Shot3, 1.0, 0.4, 20, 100);
  }
  static void Shot(services::ShotBlock& b, double time, double weight, double flow,
                   int16_t pressure) {
    b.SetShotTime = time;
    b.SetShotWeight = weight;
    for (int k = 1; k <= 6; ++k) {
      b.SetFlow[k] = flow * k;
      b.SetPressure[k] = static_cast<int16_t>(pressure + k - 1);
    }
  }
};

TEST_F(LimitsTest, BandsOfShotOneOnHeadOne) {
  UseMould();
  cycle::ComputeShotLimits(1);
  const cycle::LimitTableType& l = LimitTable;
  // Set time 2.0 + offset 0.1, tolerance 0.2 s.
  EXPECT_TRUE(Near(l.ShotTimeMaximum, 2.3));
  EXPECT_TRUE(Near(l.ShotTimeMinimum, 1.9));
  // Set flow 50 g/s, 10 % and 5 %.
  EXPECT_TRUE(Near(l.FlowAlarm[1].High, 55));
  EXPECT_TRUE(Near(l.FlowAlarm[1].Low, 45));
  EXPECT_TRUE(Near(l.FlowWarning[1].High, 52.5));
  EXPECT_TRUE(Near(l.FlowWarning[1].Low, 47.5));
  EXPECT_TRUE(Near(l.FlowAlarm[6].High, 330));
  // 150 bar +- 15 %: 172.5 and 127.5 cut towards zero; 155 bar +- 8 %: 167.4 and 142.6.
  EXPECT_EQ(Copy(l.PressureAlarm[1].High), 172);
  EXPECT_EQ(Copy(l.PressureAlarm[1].Low), 127);
  EXPECT_EQ(Copy(l.PressureWarning[6].High), 167);
  EXPECT_EQ(Copy(l.PressureWarning[6].Low), 142);
  // Component temperature 21 +- 20 % and 10 %; mould temperatures 40 and 50.
  EXPECT_TRUE(Near(l.TemperatureAlarm[1].High, 25.2));
  EXPECT_TRUE(Near(l.TemperatureAlarm[1].Low, 16.8));
  EXPECT_TRUE(Near(l.TemperatureWarning[1].High, 23.1));
  EXPECT_TRUE(Near(l.MouldTemperatureAlarm[1].High, 44));
  EXPECT_TRUE(Near(l.MouldTemperatureWarning[2].Low, 48));
  // Weight 1.0 kg over 2.0 s with 0.1 s offset: centre 1.0 x (1 + 0.1 / 2.1).
  EXPECT_TRUE(Near(l.WeightAlarm.High, 1.1));
  EXPECT_NEAR(l.WeightAlarm.Low.ToDouble(), 0.995238, 5e-7);
  EXPECT_NEAR(l.WeightWarning.High.ToDouble(), 1.068571, 5e-7);
  EXPECT_NEAR(l.WeightWarning.Low.ToDouble(), 1.026667, 5e-7);
}

TEST_F(LimitsTest, LaterShotsTakeTheirOwnBlockAndTheHeadTheOffset) {
  struct Case {
    uint8_t shot, head;
    double timeMax, flowHigh, weightCentre;
    int16_t pressureHigh;
    double mouldHigh;
  };
  const Case cases[] = {
      // Shot 2: 1.5 s + 0.3 s of head 2; flow 30; weight 0.6 x (1 + 0.3 / 1.8).
      {2, 2, 2.0, 33, 0.7, 138, 44},
      // Shot 3 on head 1: 1.0 s + 0.1 s; weight 0.4 x (1 + 0.1 / 1.1).
      {3, 1, 1.3, 22, 0.4 * (1 + 0.1 / 1.1), 115, 44},
  };
  for (const Case& c : cases) {
    UseMould(1, c.shot, c.head);
    cycle::ComputeShotLimits(c.head);
    const cycle::LimitTableType& l = LimitTable;
    EXPECT_TRUE(Near(l.ShotTimeMaximum, c.timeMax)) << int(c.shot);
    EXPECT_TRUE(Near(l.FlowAlarm[1].High, c.flowHigh)) << int(c.shot);
    EXPECT_NEAR(l.WeightAlarm.High.ToDouble(), c.weightCentre * 1.05, 1e-9) << int(c.shot);
    EXPECT_EQ(Copy(l.PressureAlarm[1].High), c.pressureHigh) << int(c.shot);
    // The temperatures are the same for every shot.
    EXPECT_TRUE(Near(l.MouldTemperatureAlarm[1].High, c.mouldHigh)) << int(c.shot);
    EXPECT_TRUE(Near(l.TemperatureAlarm[2].High, 26.4)) << int(c.shot);
  }
}

TEST_F(LimitsTest, ZeroToleranceAndZeroOffsetLeaveTheCentre) {
  Tolerance().FlowAlarmTolerance = 0;
  System().HeadTimeOffset[1] = 0;
  Mould(1).Shot1.SetFlow[2] = 0;
  UseMould();
  cycle::ComputeShotLimits(1);
  EXPECT_EQ(Copy(LimitTable.FlowAlarm[1].High), Real6(50));
  EXPECT_EQ(Copy(LimitTable.FlowAlarm[1].Low), Real6(50));
  EXPECT_EQ(Copy(LimitTable.FlowAlarm[2].High), Real6(0));
  EXPECT_EQ(Copy(LimitTable.FlowWarning[2].Low), Real6(0));
  EXPECT_TRUE(Near(LimitTable.WeightAlarm.High, 1.05));
  EXPECT_TRUE(Near(LimitTable.WeightAlarm.Low, 0.95));
}

TEST_F(LimitsTest, SetTimeCancellingTheOffsetOpensTheWeightBands) {
  Mould(1).Shot1.SetShotTime = -0.1;
  UseMould();
  cycle::ComputeShotLimits(1);
  EXPECT_EQ(Copy(LimitTable.WeightAlarm.High), Real6::Max());
  EXPECT_EQ(Copy(LimitTable.WeightAlarm.Low), -Real6::Max());
  EXPECT_EQ(Copy(LimitTable.WeightWarning.High), Real6::Max());
  EXPECT_EQ(Copy(LimitTable.WeightWarning.Low), -Real6::Max());
  // The other bands as always.
  EXPECT_TRUE(Near(LimitTable.ShotTimeMaximum, 0.2));
  EXPECT_TRUE(Near(LimitTable.FlowAlarm[1].High, 55));
}

TEST_F(LimitsTest, PressureLimitsStopAtTheEndsOf16Bits) {
  struct Case {
    int16_t set;
    double tolerance;
    int16_t high, low;
  };
  const Case cases[] = {
      {30000, 15, 32767, 25500},     // 34500 would wrap to a negative limit
      {-30000, 15, -32768, -25500},  // a negative set pressure turns the band over
      {150, 300, 600, -300},
      {32767, 0, 32767, 32767},
  };
  for (const Case& c : cases) {
    Mould(1).Shot1.SetPressure[1] = c.set;
    Tolerance().PressureAlarmTolerance = c.tolerance;
    UseMould();
    cycle::ComputeShotLimits(1);
    EXPECT_EQ(Copy(LimitTable.PressureAlarm[1].High), c.high) << c.set;
    EXPECT_EQ(Copy(LimitTable.PressureAlarm[1].Low), c.low) << c.set;
  }
}

}  // namespace
