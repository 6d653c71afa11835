// The clock of a program, paced to the host's time: after a stall of the host it runs on
// without sleeping until it is level again, and PC time moves on only after a stall beyond
// the limit, never to within the lead of a planned event; the run time of a started program
// moves it on and leaves it level.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/pc/clock.h"
#include "tests/support/stalling_host.h"

namespace {

using platform::Clock;
using platform::kNoEvent;
using platform::kNsPerMs;
using platform::kNsPerSecond;
using testsupport::StallingHost;

class PacedClock : public ::testing::Test {
 protected:
  PacedClock() {
    clock.SetHostTime(&host);
    clock.SetPaced(true);
  }
  // The program computes: time charged in 1 us steps (the cost of a port access), as many
  // as the span holds.
  void Compute(int64_t ns) {
    for (int64_t done = 0; done < ns; done += 1000) clock.Advance(1000);
  }
  StallingHost host;
  Clock clock;
};

TEST_F(PacedClock, AStallIsRunThroughWithoutAJumpAndWithoutASleep) {
  for (int64_t stall : {500 * kNsPerMs, 1 * kNsPerSecond, 3 * kNsPerSecond}) {
    SCOPED_TRACE(stall);
    Compute(50 * kNsPerMs);
    ASSERT_GT(host.Slept(), 0);  // level: it sleeps as it goes
    const int64_t before = clock.Now();
    const int64_t slept = host.Slept();
    host.Stall(stall);
    clock.Sync();
    EXPECT_EQ(clock.Now(), before);
    // Nearly level again, it has not slept once; a little further it sleeps again.
    Compute(stall - 10 * kNsPerMs);
    EXPECT_EQ(host.Slept(), slept);
    Compute(30 * kNsPerMs);
    EXPECT_GT(host.Slept(), slept);
  }
}

// Beyond the limit, PC time moves on at once: to the wall clock, or to the lead before the
// next planned event when that comes first.
TEST_F(PacedClock, AStallBeyondTheLimitMovesPcTimeOnNoFurtherThanTheLeadBeforeAnEvent) {
  struct Case {
    int64_t stall;
    int64_t nextEvent;  // after the moment of the stall; kNoEvent: nothing planned
    int64_t moved;
  };
  constexpr int64_t s = kNsPerSecond;
  const Case cases[] = {
      {5 * s, kNoEvent, 0},         // at the limit: run through
      {6 * s, kNoEvent, 6 * s},     // beyond it: level with the wall clock
      {30 * s, 10 * s, 9 * s},      // up to the lead before the event
      {30 * s, 1 * s, 0},           // the event lies within the lead
      {30 * s, 500 * kNsPerMs, 0},  // and so does this one
      {6 * s, 40 * s, 6 * s},       // the event lies beyond the wall clock
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stall << " " << c.nextEvent);
    Clock paced;
    StallingHost stalling;
    paced.SetHostTime(&stalling);
    paced.SetPaced(true);
    const int64_t event = c.nextEvent == kNoEvent ? kNoEvent : paced.Now() + c.nextEvent;
    platform::ScheduleSource source = paced.AddScheduleSource([event] { return event; });
    // A source with nothing planned leaves the rule to the others.
    platform::ScheduleSource idle = paced.AddScheduleSource([] { return kNoEvent; });
    const int64_t before = paced.Now();
    stalling.Stall(c.stall);
    paced.Sync();
    EXPECT_EQ(paced.Now() - before, c.moved);
  }
}

TEST_F(PacedClock, AScheduleSourceGoesWithItsHandle) {
  {
    platform::ScheduleSource source = clock.AddScheduleSource([] { return 42; });
    EXPECT_EQ(clock.NextScheduledEvent(), 42);
  }
  EXPECT_EQ(clock.NextScheduledEvent(), kNoEvent);
}

// A started program ran for two seconds of the host's time: PC time moves on by as much,
// and the clock is level, so it neither runs through the two seconds nor jumps again.
TEST_F(PacedClock, AStartedProgramsRunTimeMovesItOnAndLeavesItLevel) {
  Compute(50 * kNsPerMs);
  const int64_t before = clock.Now();
  host.Stall(2 * kNsPerSecond);
  clock.MoveOn(2 * kNsPerSecond);
  EXPECT_EQ(clock.Now(), before + 2 * kNsPerSecond);
  const int64_t slept = host.Slept();
  Compute(30 * kNsPerMs);
  EXPECT_GT(host.Slept(), slept);
}

}  // namespace
