// The kit's dates and times: DayNumbers over the whole range, pictures both ways, and the
// DOS clock reads.
#include <gtest/gtest.h>

#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"

namespace {

using namespace platform;
using namespace platform::kit;

// Anchors the kit's date numbers to known dates, then checks the two conversions against each
// other over the whole range, where day 0 is 1 January 1900 and day 65378 is 31 December 2078.
// Pictures are tried as formatting and as parsing, with the bad values on both sides. The clock
// test alone needs the PC fixture, because its reads follow the simulated clock and use up time on
// it.
TEST(KitDateTest, DayNumbersOfKnownDates) {
  struct Case {
    int d, m, y;
    DayNumber n;
  } cases[] = {
      {1, 1, 1900, 0},          {31, 12, 1900, 364},     {1, 3, 1904, 1520},
      {1, 1, 2000, 36524},      {29, 2, 2000, 36583},    {2, 3, 2026, 46081},
      {31, 12, 2078, 65378},    {29, 2, 1900, kBadDate}, {1, 1, 2079, kBadDate},
      {31, 12, 1899, kBadDate}, {31, 4, 2026, kBadDate}, {0, 1, 2026, kBadDate},
      {1, 13, 2026, kBadDate},
  };
  // 1 March 1904 is 4 * 365 + 31 + 29 = 1520, so 1904 has a 29 February and 1900 has none.
  for (const Case& c : cases)
    EXPECT_EQ(DMYtoDate(c.d, c.m, c.y), c.n) << c.d << "." << c.m << "." << c.y;
  EXPECT_EQ(DayOfWeek(0), 1);      // a Monday
  // 46081 is 7 * 6583, so it falls on the same weekday as day 0.
  EXPECT_EQ(DayOfWeek(46081), 1);  // 2 March 2026, a Monday
  EXPECT_EQ(DayOfWeek(kBadDate), -1);
}

TEST(KitDateTest, EveryDayOfTheRangeRoundTripsAndFollowsTheDayBefore) {
  // The day before day 0, so that n = 0 passes the check as a turn of the year.
  int pd = 31, pm = 12, py = 1899;
  for (int n = 0; n <= 65378; ++n) {
    int d, m, y;
    DateToDMY(static_cast<DayNumber>(n), d, m, y);
    ASSERT_EQ(DMYtoDate(d, m, y), n);
    bool next = (d == pd + 1 && m == pm && y == py) ||
                (d == 1 && m == pm + 1 && y == py && pd == DaysInMonth(pm, py)) ||
                (d == 1 && m == 1 && y == py + 1 && pm == 12 && pd == 31);
    ASSERT_TRUE(next) << n;
    pd = d, pm = m, py = y;
  }
  EXPECT_EQ(py, 2078);
  int d, m, y;
  // One past the last day: year 0 marks a number without a date.
  DateToDMY(65379, d, m, y);
  EXPECT_EQ(y, 0);
}

TEST(KitDateTest, PicturesBothWays) {
  int32_t t = HMStoTime(8, 5, 3);
  EXPECT_EQ(TimeToTimeString("hh:mm:ss", t), "08:05:03");
  EXPECT_EQ(TimeToTimeString("hh:mm:ss", 86399), "23:59:59");
  EXPECT_EQ(TimeToTimeString("hh:mm", 0), "00:00");
  EXPECT_EQ(TimeToTimeString("hh:mm:ss", kBadTime), "  :  :  ");
  DayNumber d = DMYtoDate(2, 3, 2026);
  EXPECT_EQ(DateToDateString("dd/mm/yyyy", d), "02/03/2026");
  EXPECT_EQ(DateToDateString("yyyymmdd", d), "20260302");
  EXPECT_EQ(DateToDateString("dd.mm.yy", d), "02.03.26");
  EXPECT_EQ(DateToDateString("DD/MM/YYYY", DMYtoDate(31, 12, 2078)), "31/12/2078");
  EXPECT_EQ(DateToDateString("dd/mm/yyyy", kBadDate), "  /  /    ");

  EXPECT_EQ(TimeStringToTime("hh:mm:ss", "23:59:59"), 86399);
  // A blank in place of the leading zero is accepted.
  EXPECT_EQ(TimeStringToTime("hh:mm", " 6:30"), 6 * 3600 + 30 * 60);
  EXPECT_EQ(TimeStringToTime("hh:mm:ss", "24:00:00"), kBadTime);
  EXPECT_EQ(TimeStringToTime("hh:mm:ss", "12-00-00"), kBadTime);
  EXPECT_EQ(DateStringToDate("dd/mm/yyyy", "29/02/2000"), 36583);
  EXPECT_EQ(DateStringToDate("dd/mm/yyyy", "30/02/2000"), kBadDate);
  EXPECT_EQ(DateStringToDate("yyyymmdd", "19000101"), 0);
  // The two-digit year 26 is read as 2026.
  EXPECT_EQ(DateStringToDate("dd/mm/yy", "02/03/26"), d);
}

using KitClockTest = testsupport::PcTest;  // the PC starts at 2026-03-02 08:00:00

TEST_F(KitClockTest, ClockReadsFollowTheMachineClockAndCostABiosCall) {
  int64_t t0 = Pc().clock.Now();
  EXPECT_EQ(CurrentTime(), 8 * 3600);
  EXPECT_EQ(Pc().clock.Now() - t0, kBiosCallNs);
  EXPECT_EQ(Today(), DMYtoDate(2, 3, 2026));
  Delay(1500);
  EXPECT_EQ(CurrentTime(), 8 * 3600 + 1);
  // CurrentTime drops the half second that TimeMs shows.
  EXPECT_EQ(TimeMs(), 8 * 3600 * 1000 + 1500);
  EXPECT_EQ(TimeToTimeString("hh:mm:ss", CurrentTime()), "08:00:01");
}

}  // namespace
