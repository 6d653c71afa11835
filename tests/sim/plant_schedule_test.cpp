// What the plant tells the PC's clock it has planned: the dosing machine's next action or
// head transition, whichever comes first, and while an exchange with the PLC may be under
// way the time of the PLC's last byte, which holds PC time where it is.
#include <gtest/gtest.h>

#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"

namespace {

using platform::kNsPerMs;
using platform::kNsPerSecond;

class PlantScheduleTest : public testsupport::PlantTest {
 protected:
  int64_t Now() { return Pc().clock.Now(); }
  int64_t Next() { return Pc().clock.NextScheduledEvent(); }
};

TEST_F(PlantScheduleTest, TheClockSeesTheEarliestPlannedEventAndABusyPlcLine) {
  Pc().clock.Wait(sim::Plant::kLineQuietNs);  // the PLC has not spoken for so long
  EXPECT_EQ(Next(), platform::kNoEvent);
  const int64_t action = Now() + 10 * kNsPerSecond;
  DosingMachine().At(action, [] {});
  EXPECT_EQ(Next(), action);

  // A shot of 0.8 s: the head opens after its delay, and runs out before the action.
  machine::IoCard1OutputShadow = 0xEF;
  machine::InitIoCards();
  machine::PresetShotTimer1(0.8);
  machine::StartShotHead1();
  EXPECT_NEAR(Next() - Now(), 5 * kNsPerMs, 2 * platform::kNsPerUs);
  Pc().clock.Wait(10 * kNsPerMs);
  ASSERT_TRUE(machine::MixingHeadOpen(1));
  EXPECT_EQ(Next(), DosingMachine().Head(1).LastOpenedAt() + 800 * kNsPerMs);
  // A transition that is due counts until the plant has been looked at again.
  Pc().clock.Wait(1 * kNsPerSecond);
  EXPECT_LT(Next(), Now());
  ASSERT_FALSE(machine::MixingHeadOpen(1));
  EXPECT_EQ(Next(), action);

  // A byte to the PLC: until the line has been quiet for a while the PLC's last byte is the
  // event, a time already past.
  platform::Out8(0x3F8, 0x02);
  Pc().clock.Wait(5 * kNsPerMs);
  const int64_t byte = plant->plc.LastByteAt();
  ASSERT_GT(byte, action - 10 * kNsPerSecond);
  EXPECT_EQ(Next(), byte);
  Pc().clock.Wait(sim::Plant::kLineQuietNs);
  EXPECT_EQ(Next(), action);
}

}  // namespace
