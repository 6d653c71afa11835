// The DOS date and time from the CMOS clock: the register reads on the bus, the wait for
// the end of an update, the century of the year, values DOS refuses, and the time the rest
// of the program sees afterwards.
#include "machine/cmos_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/pc/calendar.h"
#include "platform/pc/cmos.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"

namespace {

using namespace machine;
using platform::DateTime;
using platform::FromDateTime;
using Lines = std::vector<std::string>;

class CmosSyncTest : public testsupport::PcTest {
 protected:
  platform::Cmos& Cmos() { return *Pc().cmos; }
  // The clock registers as raw bytes: seconds, minutes, hours, day, month, year.
  void Registers(uint8_t s, uint8_t m, uint8_t h, uint8_t d, uint8_t mo, uint8_t y) {
    const uint8_t index[] = {0x00, 0x02, 0x04, 0x07, 0x08, 0x09};
    const uint8_t value[] = {s, m, h, d, mo, y};
    for (int i = 0; i < 6; ++i) Cmos().SetRawRegister(index[i], value[i]);
  }
  static DateTime Dos() {
    DateTime t;
    uint16_t y, mo, d, dow, h, mi, s, hs;
    platform::dos::GetDate(y, mo, d, dow);
    platform::dos::GetTime(h, mi, s, hs);
    t.year = y, t.month = mo, t.day = d, t.hour = h, t.minute = mi, t.second = s;
    t.hundredths = hs;
    return t;
  }
};

TEST_F(CmosSyncTest, BcdDigits) {
  const struct {
    uint8_t b;
    uint16_t value;
  } cases[] = {{0x00, 0}, {0x09, 9}, {0x10, 10}, {0x59, 59}, {0x99, 99}, {0x5A, 60}, {0xFF, 165}};
  for (auto c : cases) EXPECT_EQ(BcdToInt(c.b), c.value) << std::hex << int(c.b);
}

TEST_F(CmosSyncTest, CenturyOfTheYear) {
  // Above 50 the year is 19xx, which DOS takes from 1980 on; before that it keeps its date
  // (the PC starts on 2 March 2026).
  const struct {
    uint8_t reg;
    int year, month;
  } cases[] = {{0x50, 2050, 6}, {0x00, 2000, 6}, {0x26, 2026, 6}, {0x99, 1999, 6},
               {0x80, 1980, 6}, {0x79, 2026, 3}, {0x51, 2026, 3}};
  for (auto c : cases) {
    Restart();
    Registers(0x00, 0x30, 0x12, 0x15, 0x06, c.reg);
    SyncClockFromRtc();
    const DateTime t = Dos();
    EXPECT_EQ(t.year, c.year) << std::hex << int(c.reg);
    EXPECT_EQ(t.month, c.month) << std::hex << int(c.reg);
    EXPECT_EQ(t.hour, 12);
  }
}

TEST_F(CmosSyncTest, RegistersReadInOrderAfterTheUpdate) {
  Registers(0x59, 0x59, 0x23, 0x02, 0x03, 0x26);
  Cmos().SetUpdateStuckReads(2);
  Pc().bus.StartTrace();
  SyncClockFromRtc();
  EXPECT_EQ(TraceLines(),
            (Lines{"out 0070 0A", "in 0071 -> A6", "out 0070 0A", "in 0071 -> A6", "out 0070 0A",
                   "in 0071 -> 26", "out 0070 00", "in 0071 -> 59", "out 0070 02", "in 0071 -> 59",
                   "out 0070 04", "in 0071 -> 23", "out 0070 07", "in 0071 -> 02", "out 0070 08",
                   "in 0071 -> 03", "out 0070 09", "in 0071 -> 26"}));
  EXPECT_EQ(Dos().hour, 23);
  EXPECT_EQ(Dos().minute, 59);
  EXPECT_EQ(Dos().second, 59);
  EXPECT_EQ(Dos().hundredths, 0);
}

TEST_F(CmosSyncTest, AnUpdateThatDoesNotEndIsWaitedFor) {
  Cmos().SetUpdateStuckReads(200000);
  SyncClockFromRtc();
  EXPECT_EQ(Cmos().StatusAReads(), 200001);
}

TEST_F(CmosSyncTest, TheRestOfTheProgramSeesTheNewTime) {
  // The CMOS clock runs 100 us before the end of 2049; the update of that moment is waited
  // out and the new year is read.
  const int64_t cmos = FromDateTime(DateTime{2049, 12, 31, 23, 59, 59}) + 999'900'000;
  platform::SetCmosNow(cmos);
  const int64_t machineBefore = Pc().clock.Now();
  SyncClockFromRtc();
  const DateTime t = Dos();
  EXPECT_EQ(t.year, 2050);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(platform::kit::Today(), platform::kit::DMYtoDate(1, 1, 2050));
  EXPECT_EQ(platform::kit::CurrentTime(), 0);
  // The PC clock only went on by the port accesses; the CMOS clock is as it was.
  EXPECT_LT(Pc().clock.Now() - machineBefore, 1'000'000);
  EXPECT_EQ(platform::CmosNowNs() - cmos, Pc().clock.Now() - machineBefore);
  // Both clocks go on together from here.
  Pc().clock.Advance(90'500'000'000);
  EXPECT_EQ(platform::kit::CurrentTime(), 90);
  EXPECT_EQ(platform::kit::TimeMs() / 100, 905);
}

TEST_F(CmosSyncTest, ValuesDosRefusesLeaveItsClock) {
  // Month 13: the date stays, the time is set.
  Registers(0x05, 0x04, 0x03, 0x02, 0x13, 0x27);
  SyncClockFromRtc();
  DateTime t = Dos();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 3);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 3);
  EXPECT_EQ(t.minute, 4);
  // 5Ah seconds count as 60: the time stays, the date is set.
  Registers(0x5A, 0x10, 0x11, 0x28, 0x02, 0x27);
  SyncClockFromRtc();
  t = Dos();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 28);
  EXPECT_EQ(t.hour, 3);
  EXPECT_EQ(t.minute, 4);
}

}  // namespace
