// The two heads with machine constants of their own, end to end: a time offset, a timer
// correction and a preset correction that differ between head 1 and head 2. A head-2 mould
// and a two-head mould run on the simulated plant; the day log must show each shot with its
// own head's constants, as the office works them out by hand.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "platform/pascal/real6.h"
#include "services/config_records.h"
#include "sim/plant.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/screen_text.h"

namespace {

using platform::kNsPerMs;
using platform::Real6;
using sim::ShotPlan;
using testsupport::DayLogFile;
using testsupport::DayLogRecord;
using testsupport::kActualValues;
using testsupport::kSetValues;

constexpr int64_t kFirstStrobeNs = 10000 * kNsPerMs;
constexpr int64_t kPeriodNs = 60000 * kNsPerMs;

using HeadConstantsScenarioTest = testsupport::CollectorRunTest;

// Head 1: time offset 0.1 s, timer correction 0.02 s, preset correction 0.04 s; head 2:
// 0.05, 0.03 and 0.06 s. Mould 3 shoots 1.5 s at 250 g/s on head 2; mould 4 1.0 s at 150 g/s
// on head 1, then 0.8 s at 200 g/s on head 2; mould 3 again, stopped early by the machine
// half a second after the head opened and started again. Weight warning 4 %, alarm 9 %.
TEST_F(HeadConstantsScenarioTest, EachShotTakesTheConstantsOfItsHead) {
  services::ReadSystemFile();
  services::SystemRecordType& s = services::SystemRecord;
  s.HeadTimeOffset[1] = Real6(0.1);
  s.HeadTimeOffset[2] = Real6(0.05);
  s.HeadTimerCorrection[1] = Real6(0.02);
  s.HeadTimerCorrection[2] = Real6(0.03);
  s.HeadPresetCorrection[1] = Real6(0.04);
  s.HeadPresetCorrection[2] = Real6(0.06);
  services::WriteSystemFile();
  services::ReadToleranceFile();
  services::ToleranceRecord.WeightWarningTolerance = Real6(4);
  services::ToleranceRecord.WeightAlarmTolerance = Real6(9);
  services::WriteToleranceFile();

  const int64_t quit = (kFirstStrobeNs + 3 * kPeriodNs) / kNsPerMs - 2000;
  ASSERT_EQ(RunCollector(
                "+" + std::to_string(quit) + "ms x q Enter",
                {CycleAt(3, {ShotPlan{.head = 2}}, kPeriodNs),
                 CycleAt(4, {ShotPlan{.head = 1}, ShotPlan{.head = 2}}, kPeriodNs),
                 CycleAt(3, {ShotPlan{.head = 2, .earlyStopAfterNs = 500 * kNsPerMs}}, kPeriodNs)},
                kFirstStrobeNs),
            0)
      << testsupport::ScreenDump();
  const DayLogFile log = TodaysDayLog();
  ASSERT_TRUE(log.Whole());
  ASSERT_EQ(log.Records(), 5u);  // mould 3, mould 4's two shots and their total, mould 3

  // Worked out by hand. The set weight and time of a record carry the head's time offset T:
  // W x (1 + T / t) and t + T. The head's timer is preset to t + preset correction + T and
  // the head stays open as long; the card counts whole milliseconds of it (a preset that
  // comes out a hair below its value loses one), and the timer correction is added. The
  // weight is the flows over that time. Its band is centred on W x (1 + T / (t + T)):
  //   mould 3 (head 2): set 0.375 x (1 + 0.05 / 1.5) = 0.3875 kg, 1.55 s; open 1.61 s, time
  //     1.64 s, weight 0.41 kg; centre 0.387097, warning above 0.402581: warning 52.
  //   mould 4 shot 1 (head 1): set 0.15 x 1.1 = 0.165 kg, 1.1 s; open 1.14 s, time 1.16 s,
  //     weight 0.174 kg; centre 0.163636, warning above 0.170182: warning 52.
  //   mould 4 shot 2 (head 2): set 0.16 x (1 + 0.05 / 0.8) = 0.17 kg, 0.85 s; open 0.91 s,
  //     time 0.94 s, weight 0.188 kg; centre 0.169412, alarm above 0.184659: alarm 52.
  //   the total: set 0.335 kg, 1.95 s; 0.362 kg and 2.1 s, warning above 0.3484: warning 58
  //     beside shot 2's 52; the alarm bytes are shot 2's.
  //   mould 3 stopped early: the rest of its timer is preset again with head 2's preset
  //     correction, so it is open 1.61 + 0.06 s, time 1.70 s, weight 0.425 kg: alarm 52.
  struct Expected {
    int mould, shot;
    double setWeight, setTime, time, flow;  // flow: g/s of the shot's head
    double timerCorrection, presetCorrection, timeOffset;
    uint32_t warnings;
    std::vector<int> alarms;
  };
  const uint32_t w52 = 1u << 19, w58 = 1u << 25;
  const Expected expected[] = {
      {3, 1, 0.3875, 1.55, 1.64, 250, 0.03, 0.06, 0.05, w52, {}},
      {4, 1, 0.165, 1.1, 1.16, 150, 0.02, 0.04, 0.1, w52, {}},
      {4, 2, 0.17, 0.85, 0.94, 200, 0.03, 0.06, 0.05, w52, {52}},
      {3, 1, 0.3875, 1.55, 1.70, 250, 0.03, 0.06, 0.05, w52, {52}},
  };
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    const Expected& e = expected[i];
    const DayLogRecord r = log[i < 3 ? i : i + 1];
    SCOPED_TRACE(i);
    EXPECT_EQ(r.Word(6), e.mould);
    EXPECT_EQ(r.Shot(), e.shot);
    EXPECT_NEAR(r.Weight(kSetValues), e.setWeight, 1e-9);
    EXPECT_NEAR(r.Time(kSetValues), e.setTime, 1e-9);
    EXPECT_NEAR(r.Time(kActualValues), e.time, 0.0011);
    EXPECT_NEAR(r.Weight(kActualValues), e.flow * r.Time(kActualValues) / 1000, 1e-6);
    EXPECT_NEAR(r.Weight(kActualValues), e.flow * e.time / 1000, 0.0003);
    EXPECT_NEAR(r.Real(341), e.timerCorrection, 1e-9);
    EXPECT_NEAR(r.Real(347), e.presetCorrection, 1e-9);
    EXPECT_NEAR(r.Real(407), e.timeOffset, 1e-9);
    EXPECT_EQ(r.Warnings(), e.warnings);
    EXPECT_EQ(r.Alarms(), e.alarms);
  }
  const DayLogRecord total = log[3];
  EXPECT_EQ(total.Shot(), 4);
  EXPECT_NEAR(total.Weight(kSetValues), 0.335, 1e-9);
  EXPECT_NEAR(total.Time(kSetValues), 1.95, 1e-9);
  EXPECT_NEAR(total.Weight(kActualValues),
              log[1].Weight(kActualValues) + log[2].Weight(kActualValues), 1e-9);
  EXPECT_NEAR(total.Time(kActualValues), 2.1, 0.0021);
  EXPECT_EQ(total.Warnings(), w52 | w58);
  EXPECT_EQ(total.Alarms(), std::vector<int>{52});
}

}  // namespace
