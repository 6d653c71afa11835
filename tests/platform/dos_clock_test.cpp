// DOS date and time, and the DOS version.
#include "platform/dos/dos.h"
#include "platform/pc/bios.h"
#include "platform/pc/calendar.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;

namespace {

// Sets the DOS date and time and checks that GetDate, GetTime and the BIOS tick count follow,
// while the simulated clock and the CMOS clock merely run on. The DOS version is read from a
// setting, with a Restart for each new value.
class DosClock : public testsupport::PcTest {};

TEST_F(DosClock, SettingDateAndTimeMovesTheDosClockOnly) {
  uint16_t y, mo, d, dow, h, mi, s, hu;
  dos::GetDate(y, mo, d, dow);
  EXPECT_EQ(y, 2026);
  EXPECT_EQ(mo, 3);
  EXPECT_EQ(d, 2);
  EXPECT_EQ(dow, 1);  // a Monday
  int64_t cmos = platform::CmosNowNs();
  int64_t before = Pc().clock.Now();
  ASSERT_TRUE(dos::SetDate(2026, 12, 18));
  ASSERT_TRUE(dos::SetTime(12, 0, 0, 0));
  EXPECT_EQ(Pc().clock.Now() - before, 2 * platform::kBiosCallNs);
  EXPECT_EQ(platform::CmosNowNs() - cmos, 2 * platform::kBiosCallNs);
  dos::GetDate(y, mo, d, dow);
  dos::GetTime(h, mi, s, hu);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20261218);
  EXPECT_EQ(h * 10000 + mi * 100 + s, 120000);
  // The BIOS tick count follows: noon is 12 x 3600 x 1193181.667 / 65536 ticks.
  EXPECT_NEAR(static_cast<double>(Pc().bios->TickCount()), 786521.0, 2.0);

  // 2026 is no leap year, DOS dates begin with 1980 and hours end at 23; a refused call leaves the
  // date as it was.
  EXPECT_FALSE(dos::SetDate(2026, 2, 29));
  EXPECT_FALSE(dos::SetDate(1979, 12, 31));
  EXPECT_FALSE(dos::SetTime(24, 0, 0, 0));
  dos::GetDate(y, mo, d, dow);
  EXPECT_EQ(y * 10000 + mo * 100 + d, 20261218);
}

TEST_F(DosClock, DosVersionFromTheSetting) {
  // The major number is the low byte and the minor the high byte, so 6.22 gives 1606h.
  EXPECT_EQ(dos::DosVersion(), 6 | 22 << 8);
  Restart({{"DOS_VERSION", "4.01"}});
  EXPECT_EQ(dos::DosVersion(), 4 | 1 << 8);
  Restart({{"DOS_VERSION", "3.30"}});
  EXPECT_EQ(dos::DosVersion(), 3 | 30 << 8);
}

}  // namespace
