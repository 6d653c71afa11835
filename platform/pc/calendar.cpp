/*
 * Computes the DOS and CMOS clocks afresh at each call as the sum of the start moment, the PC
 * clock, the host drift and an offset of their own; neither has a running counter. The start
 * moment is fixed once, by the first call that needs it, from the START setting or the host's
 * local time. Times travel as local nanoseconds since 1970, and the civil date functions turn them
 * into calendar fields and back.
 */
#include "platform/pc/calendar.h"

#include <cstdio>

#include "platform/host/time.h"
#include "platform/module_state.h"
#include "platform/pc/bios.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
struct CalendarState {
  bool started = false;
  // The local time at which the PC clock stood at 0, not the time at which it was asked for.
  int64_t startLocalNs = 0;
  int64_t dosOffsetNs = 0;
  int64_t cmosOffsetNs = 0;
};
Global<CalendarState> calendar;

// Days since 1970-01-01 of a civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // The year is counted from March, so January and February belong to the year before and the leap
  // day comes last, where it shifts no month.
  y -= m <= 2;
  // Rounds down for negative years too, so that the year within the 400-year era stays 0 to 399.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // The days before a month, counted from March: April gives (153 + 2) / 5 = 31. For 1 March 2000
  // the day of the year and of the era are both 0, and the result is 5 * 146097 - 719468 = 11017.
  const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  // Takes the leap days out before dividing by 365. The last term matters on the era's final day,
  // 146096: 146096 - 100 + 4 - 1 = 145999 gives year 399, where 146000 would give 400.
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

void EnsureStarted() {
  if (calendar->started) return;
  calendar->started = true;
  std::string start = HasPc() ? pc().Setting("START", "") : "";
  DateTime t;
  if (!start.empty()) {
    if (!ParseStartMoment(start, t))
      BadSetting("START", start, "no such date and time",
                 "yyyy-mm-dd hh:mm:ss, a day of 1980 to 2099 that exists");
    calendar->startLocalNs = FromDateTime(t);
  } else {
    calendar->startLocalNs = FromDateTime(HostLocalDateTime(host::WallSeconds()));
  }
  // The PC clock may already have run a little (module initialisations).
  if (HasPc()) calendar->startLocalNs -= pc().clock.Now();
}
}  // namespace

bool ParseStartMoment(std::string_view text, DateTime& t) {
  // Exactly "yyyy-mm-dd hh:mm:ss": every field its digits, nothing before or after.
  static constexpr std::string_view kForm = "dddd-dd-dd dd:dd:dd";
  if (text.size() != kForm.size()) return false;
  for (std::size_t i = 0; i < kForm.size(); ++i) {
    bool digit = text[i] >= '0' && text[i] <= '9';
    // Once this has passed, field() can subtract '0' without checking, as it reads only places
    // known to hold digits.
    if (kForm[i] == 'd' ? !digit : text[i] != kForm[i]) return false;
  }
  auto field = [text](std::size_t at, std::size_t length) {
    int n = 0;
    for (std::size_t i = at; i < at + length; ++i) n = n * 10 + (text[i] - '0');
    return n;
  };
  // Filled apart from t, so a refused text leaves the caller's value unchanged. Month 13 needs no
  // test of its own: DaysInMonth gives 0 for it, and every day from 1 up is then too large.
  DateTime r;
  r.year = field(0, 4);
  r.month = field(5, 2);
  r.day = field(8, 2);
  r.hour = field(11, 2);
  r.minute = field(14, 2);
  r.second = field(17, 2);
  // The years DOS keeps dates of; a day the month has; a time of day.
  if (r.year < 1980 || r.year > 2099 || r.day < 1 || r.day > DaysInMonth(r.month, r.year) ||
      r.hour > 23 || r.minute > 59 || r.second > 59)
    return false;
  t = r;
  return true;
}

void StartCalendar() {
  EnsureStarted();
}

bool IsLeapYear(int year) {
  // 2000 is a leap year by the last term, 2100 is not.
  return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int month, int year) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

DateTime HostLocalDateTime(int64_t secondsSince1970) {
  host::LocalTime t;
  // When the host can't convert the moment, the answer is the default DateTime, 1 January 1980 at
  // midnight.
  if (!host::LocalTimeOf(secondsSince1970, t)) return DateTime{};
  return DateTime{t.year, t.month, t.day, t.hour, t.minute, t.second, 0, t.dayOfWeek};
}

DateTime ToDateTime(int64_t localNs) {
  // The fields stay the same for a hundredth of a second, and a program asks for the time
  // many times in each: the last answer is kept with the span it holds for.
  thread_local int64_t cachedFrom = 0, cachedTo = 0;
  thread_local DateTime cached;
  if (localNs >= cachedFrom && localNs < cachedTo) return cached;
  DateTime t;
  // Rounds down before 1970 as well, where plain division would round towards zero: -1 ns gives
  // day -1, and the rest is then the last nanosecond of 31 December 1969.
  int64_t days = localNs >= 0 ? localNs / (86400 * kNsPerSecond)
                              : -((-localNs - 1) / (86400 * kNsPerSecond)) - 1;
  int64_t rest = localNs - days * 86400 * kNsPerSecond;
  CivilFromDays(days, t.year, t.month, t.day);
  int64_t secs = rest / kNsPerSecond;
  t.hour = static_cast<int>(secs / 3600);
  t.minute = static_cast<int>(secs / 60 % 60);
  t.second = static_cast<int>(secs % 60);
  t.hundredths = static_cast<int>(rest % kNsPerSecond / (10 * kNsPerMs));
  t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
  // The span starts at the hundredth containing the time: 1,234,567,890 ns is kept for
  // 1,230,000,000 up to but not including 1,240,000,000.
  cachedFrom = localNs - rest % (10 * kNsPerMs);
  cachedTo = cachedFrom + 10 * kNsPerMs;
  cached = t;
  return t;
}

// Inverse of ToDateTime down to the hundredth; what lies below that is lost on the way there and
// back.
int64_t FromDateTime(const DateTime& t) {
  int64_t days =
      DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  return ((days * 86400 + t.hour * 3600 + t.minute * 60 + t.second) * kNsPerSecond) +
         static_cast<int64_t>(t.hundredths) * 10 * kNsPerMs;
}

int64_t PcStartLocalNs() {
  EnsureStarted();
  return calendar->startLocalNs;
}

int64_t DosNowNs() {
  return PcStartLocalNs() + pc().clock.Now() + pc().clock.HostDrift() + calendar->dosOffsetNs;
}
DateTime DosNow() {
  return ToDateTime(DosNowNs());
}
void SetDosNow(int64_t localNs) {
  // DosNowNs already contains the old offset, so the difference is added to it: a clock showing
  // 10:00 and set to 12:00 gains two hours on top of earlier changes. The offset must be in place
  // before the ticks are rebased.
  calendar->dosOffsetNs += localNs - DosNowNs();
  // The BIOS tick count is the time of day that DOS keeps: it follows the new time.
  if (HasPc() && pc().bios) pc().bios->RebaseTicks();
}
int64_t CmosNowNs() {
  return PcStartLocalNs() + pc().clock.Now() + pc().clock.HostDrift() + calendar->cmosOffsetNs;
}
// Moves the CMOS offset alone: the DOS clock stays, and the BIOS ticks are not rebased.
void SetCmosNow(int64_t localNs) {
  calendar->cmosOffsetNs += localNs - CmosNowNs();
}

int64_t DosMsOfDay() {
  int64_t ns = DosNowNs();
  int64_t day = 86400 * kNsPerSecond;
  // The second remainder brings a time before 1970 into the day: -1 ms becomes 86,399,999 and not
  // -1.
  return ((ns % day) + day) % day / kNsPerMs;
}

}  // namespace platform
