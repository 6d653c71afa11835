// The collector on a paced clock whose host stalls: the plant's sample cycles, and in the
// second one the host stops the program for a while, just before its strobe or in the middle
// of the position fetch from the PLC. A clock that caught up in one jump passed over the
// strobe (the cycle was lost) or over the PLC line's time-out (the fetch was tried again);
// this one runs through the stall, so every cycle is stored and the PLC line needs no retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "machine/serial_link.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "sim/plant_scenario.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/screen_text.h"
#include "tests/support/stalling_host.h"

namespace {

using platform::kNsPerMs;
using platform::kNsPerSecond;

constexpr std::size_t kRecordBytes = 559;
constexpr int64_t kFirstStrobeNs = 3 * kNsPerSecond;
constexpr int kStalledCycle = 2;
// Four cycles of the sample moulds, each next strobe 10 s after the collector's reset: the
// keys end the run well after the fourth.
constexpr const char* kKeys = "+70s x q Enter";

enum class Moment { BeforeStrobe, InPositionFetch, InIdle };

struct Stall {
  int64_t length;
  Moment moment;
};

class HostStallScenarioTest : public testsupport::CollectorRunTest,
                              public testing::WithParamInterface<Stall> {
 protected:
  platform::PcOptions Options() override {
    platform::PcOptions o = CollectorRunTest::Options();
    o.paced = true;
    return o;
  }
  std::string DayLog() {
    return ReadFile("LOG/" + platform::kit::DateToDateString("yyyymmdd", platform::kit::Today()) +
                    ".LO5");
  }
  testsupport::StallingHost host;
};

TEST_P(HostStallScenarioTest, EveryCycleIsStoredAndThePlcLineNeedsNoRetry) {
  const Stall stall = GetParam();
  bool stalled = false;
  int64_t stallAt = INT64_MAX;
  int64_t lastSync = 0, largestStep = 0;
  platform::SyncListener stallWatch;
  const int code =
      RunCollector(kKeys, sim::SampleMouldCycles(), kFirstStrobeNs, [&](sim::Plant& p) {
        Pc().clock.SetHostTime(&host);
        // The stall comes at its moment of the second cycle, prepared 100 ms before its strobe.
        p.sequencer.onPrepare = [&](int started) {
          if (started != kStalledCycle - 1) return;
          const int64_t strobe = Pc().clock.Now() + 100 * kNsPerMs;
          if (stall.moment == Moment::BeforeStrobe) stallAt = strobe - 20 * kNsPerMs;
          if (stall.moment == Moment::InIdle) stallAt = strobe + 5 * kNsPerSecond;
        };
        // The PLC reads the position block for its answer: the answer is on its way.
        const auto displayWords = p.plc.onFetch;
        p.plc.onFetch = [&, displayWords, &plant = p](uint8_t block, int64_t time) {
          if (displayWords) displayWords(block, time);
          if (stall.moment == Moment::InPositionFetch && !stalled && block == 11 &&
              plant.sequencer.CyclesStarted() == kStalledCycle) {
            host.Stall(stall.length);
            stalled = true;
          }
        };
        stallWatch = Pc().clock.AddSyncListener([&] {
          const int64_t now = Pc().clock.Now();
          largestStep = std::max(largestStep, now - lastSync);
          lastSync = now;
          if (!stalled && now >= stallAt) {
            host.Stall(stall.length);
            stalled = true;
          }
        });
      });
  ASSERT_EQ(code, 0) << testsupport::ScreenDump();
  ASSERT_TRUE(stalled);
  EXPECT_EQ(plant->sequencer.CyclesStarted(), 4);
  // Moulds 1 to 3 one shot each, mould 4 two and their total.
  EXPECT_EQ(DayLog().size(), 6 * kRecordBytes);
  EXPECT_EQ(machine::Rk512ErrorCount, 0u);
  // Beyond the limit PC time moved on, once the cycle was through; within it, never by more
  // than the longest wait of the program itself.
  if (stall.length > platform::Clock::kStallLimitNs)
    EXPECT_GT(largestStep, platform::Clock::kStallLimitNs);
  else
    EXPECT_LT(largestStep, stall.length);
}

std::string StallName(const testing::TestParamInfo<Stall>& info) {
  constexpr const char* kMoments[] = {"BeforeTheStrobe", "InThePositionFetch", "InIdle"};
  return std::to_string(info.param.length / kNsPerMs) + "msStall" +
         kMoments[static_cast<int>(info.param.moment)];
}

INSTANTIATE_TEST_SUITE_P(Stalls, HostStallScenarioTest,
                         testing::Values(Stall{500 * kNsPerMs, Moment::BeforeStrobe},
                                         Stall{1 * kNsPerSecond, Moment::BeforeStrobe},
                                         Stall{3 * kNsPerSecond, Moment::BeforeStrobe},
                                         Stall{500 * kNsPerMs, Moment::InPositionFetch},
                                         Stall{1 * kNsPerSecond, Moment::InPositionFetch},
                                         Stall{3 * kNsPerSecond, Moment::InPositionFetch},
                                         Stall{30 * kNsPerSecond, Moment::BeforeStrobe},
                                         Stall{30 * kNsPerSecond, Moment::InIdle}),
                         StallName);

}  // namespace
