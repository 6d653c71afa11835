// The setup menu opened and left without a change while the collector waits for the strobe:
// Esc reloads every data file, empties the analog rings and puts the cards back into their
// start state before the menu opens; the cycle after the visit is measured as the one
// before it, even when the machine allowed no measuring in the idle time since.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/kit/datetime.h"
#include "platform/pascal/real6.h"
#include "sim/plant.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/screen_text.h"

namespace {

using platform::kNsPerMs;
using platform::Real6;

constexpr std::size_t kRecordBytes = 559;
constexpr int64_t kFirstStrobeMs = 5000;
constexpr int64_t kPeriodMs = 60000;

struct Record {
  const uint8_t* p;
  double Real(int at) const { return Real6::FromBytes(p + at).ToDouble(); }
  int Word(int at) const { return static_cast<int16_t>(p[at] | p[at + 1] << 8); }
  std::vector<int> Alarms() const {
    std::vector<int> codes;
    for (int c = 1; c <= 64; ++c)
      if (p[419 + (c - 1) / 8] & (1 << ((c - 1) % 8))) codes.push_back(c);
    return codes;
  }
  uint32_t Warnings() const {
    uint32_t w;
    std::memcpy(&w, p + 519, 4);
    return w;
  }
};

// With measuring allowed only while the machine makes its cycle (the idle loop then takes
// no readings between the visit and the strobe), and always.
class MenuVisitScenarioTest : public testsupport::CollectorRunTest,
                              public testing::WithParamInterface<bool> {};

TEST_P(MenuVisitScenarioTest, TheCycleAfterAMenuVisitInIdleIsMeasuredAsTheOneBefore) {
  sim::CyclePlan cycle;
  cycle.position = 1;
  cycle.shots = {sim::ShotPlan{.head = 1}};
  cycle.periodNs = kPeriodMs * kNsPerMs;
  cycle.measuringInIdle = GetParam();
  // Ten seconds before the second strobe: Esc, and out of the menu again with Esc a second
  // later; the run quits after the second cycle.
  const int64_t escAt = kFirstStrobeMs + kPeriodMs - 10000;
  const std::string keys = "+" + std::to_string(escAt) + "ms Esc +1s Esc +" +
                           std::to_string(kPeriodMs - 1000) + "ms x q Enter";
  ASSERT_EQ(RunCollector(keys, {cycle, cycle}, kFirstStrobeMs * kNsPerMs), 0)
      << testsupport::ScreenDump();
  EXPECT_EQ(plant->dosingMachine.Head(1).Openings(), 2);
  const std::string log = ReadFile(
      "LOG/" + platform::kit::DateToDateString("yyyymmdd", platform::kit::Today()) + ".LO5");
  ASSERT_EQ(log.size(), 2 * kRecordBytes);
  const Record before{reinterpret_cast<const uint8_t*>(log.data())};
  const Record after{before.p + kRecordBytes};
  EXPECT_EQ(before.Alarms(), std::vector<int>{});
  EXPECT_EQ(after.Alarms(), std::vector<int>{});
  EXPECT_EQ(before.Warnings(), 0u);
  EXPECT_EQ(after.Warnings(), 0u);
  // The set values (from 43) and the actual values (from 191): weight, time, the flows and
  // the percentages of the six components; then their pressures and temperatures.
  for (int at = 0; at < 2 + 6 + 6; ++at) {
    SCOPED_TRACE(at);
    EXPECT_NEAR(after.Real(43 + 6 * at), before.Real(43 + 6 * at), 1e-9);
    const double actual = before.Real(191 + 6 * at);
    EXPECT_NEAR(after.Real(191 + 6 * at), actual, 0.03 * std::max(1.0, std::abs(actual)));
  }
  constexpr int kPressures = 191 + 6 * 14, kTemperatures = kPressures + 12;
  for (int k = 0; k < 6; ++k) {
    SCOPED_TRACE(k);
    EXPECT_NEAR(after.Word(kPressures + 2 * k), before.Word(kPressures + 2 * k), 3);
    EXPECT_NEAR(after.Real(kTemperatures + 6 * k), before.Real(kTemperatures + 6 * k), 0.5);
  }
}

INSTANTIATE_TEST_SUITE_P(Idle, MenuVisitScenarioTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                           return info.param ? "Measuring" : "NotMeasuring";
                         });

}  // namespace
