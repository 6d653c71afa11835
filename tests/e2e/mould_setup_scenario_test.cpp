// A mould's set values changed in the setup menu while the collector runs: Esc, the Moulds
// screen, mould 1's shot-1 weight, Y; the next cycle of the mould works to the new values and
// its day-log record carries them in its set-value block.
#include <gtest/gtest.h>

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

class MouldSetupScenarioTest : public testsupport::CollectorRunTest {};

TEST_F(MouldSetupScenarioTest, ANewShotWeightReachesTheNextCycle) {
  sim::CyclePlan cycle;
  cycle.position = 1;
  cycle.shots = {sim::ShotPlan{.head = 1}};
  cycle.periodNs = 60000 * kNsPerMs;
  // A second after the start: the menu, "Moulds" (the first item with an M after the bar),
  // mould 1, the eighth field (shot 1's weight) 0.5 kg, saved; out of the screen and the
  // menu. The first strobe comes 5 s after the start; the run quits after the cycle.
  const std::string keys =
      R"(+1s Esc M Enter Enter Down*7 "0.5" Down Esc Y Esc Esc +45s x q Enter)";
  ASSERT_EQ(RunCollector(keys, {cycle}, 5000 * kNsPerMs), 0) << testsupport::ScreenDump();
  const std::string log = ReadFile(
      "LOG/" + platform::kit::DateToDateString("yyyymmdd", platform::kit::Today()) + ".LO5");
  ASSERT_EQ(log.size(), 559u);
  const auto real = [&](int at) {
    return Real6::FromBytes(reinterpret_cast<const uint8_t*>(log.data()) + at).ToDouble();
  };
  // The set-value block at 43: weight, time, flows. Constant flow: 0.5 kg at 200 g/s is
  // 2.5 s, the flows stay.
  EXPECT_NEAR(real(43), 0.5, 1e-9);
  EXPECT_NEAR(real(49), 2.5, 1e-9);
  EXPECT_NEAR(real(55), 110, 1e-9);
  EXPECT_NEAR(real(61), 80, 1e-9);
  EXPECT_NEAR(real(67), 10, 1e-9);
  // The shot ran to the new time (actual block at 191).
  EXPECT_NEAR(real(191 + 6), 2.5, 0.1);
  // And the mould file holds the new weight (mould 1, shot 1, offset 6).
  const std::string mouldFile = ReadFile("FORMDA0.DAT");
  EXPECT_NEAR(
      Real6::FromBytes(reinterpret_cast<const uint8_t*>(mouldFile.data()) + 390 + 6).ToDouble(),
      0.5, 1e-9);
}

}  // namespace
