/*
 * Converts between calendar dates, seconds of the day and picture text, and reads the clock. Dates
 * pass through a count of days from 1 March of year 0, shifted so that 1 January 1900 is 0.
 * FillPicture and ReadPicture walk a picture run by run and hand each field letter to a callback,
 * so times and dates share one walk. Text read back ends in HMStoTime or DMYtoDate, which do the
 * range checks.
 */
#include "platform/kit/datetime.h"

#include <cctype>

#include "platform/dos/dos.h"
#include "platform/pc/calendar.h"
#include "platform/pc/pc.h"

namespace platform::kit {

namespace {

// Days from 1 January 1900 to the first of the month (proleptic Gregorian; 1900 is no leap
// year).
int32_t DaysBefore(int day, int month, int year) {
  // January and February count as months 10 and 11 of the year before, which puts the leap day at
  // the end of the counted year.
  int y = year - (month <= 2 ? 1 : 0);
  int m = month <= 2 ? month + 9 : month - 3;  // March = 0
  int32_t era = y / 400;
  int32_t yoe = y - era * 400;
  // (153 * m + 2) / 5 is the number of days before month m: 31 for April (m = 1), 61 for May (m =
  // 2).
  int32_t doy = (153 * m + 2) / 5 + day - 1;
  int32_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // For 1 January 1900, y = 1899 and m = 10 give era 4, yoe 299, doy 306 and doe 109513, so civil
  // is 693901 and the result 0.
  int32_t civil = era * 146097 + doe;  // days since 1 March of year 0
  return civil - 693901;               // 1 January 1900 is civil day 693901
}

// The numbers from 65379 up, kBadDate among them, all count as no date.
constexpr int32_t kLastDay = 65378;  // 31 December 2078

int Lower(char c) {
  return std::tolower(static_cast<unsigned char>(c));
}

// Runs of the picture's letters, each replaced by the number of its field.
template <class FieldValue>
std::string FillPicture(std::string_view picture, const char* letters, bool blank,
                        FieldValue value) {
  std::string out;
  for (std::size_t i = 0; i < picture.size();) {
    char l = static_cast<char>(Lower(picture[i]));
    const char* hit = nullptr;
    for (const char* p = letters; *p; ++p)
      if (*p == l) hit = p;
    if (!hit) {
      out += picture[i++];
      continue;
    }
    // A run ends where the letter changes, so "ddmm" is two fields even without a separator.
    std::size_t run = 1;
    while (i + run < picture.size() && Lower(picture[i + run]) == l) ++run;
    if (blank) {
      out.append(run, ' ');
    } else {
      std::string digits = std::to_string(value(l));
      // Pads on the left, then keeps the low digits: 7 for "hh" gives "07", 2024 for "yy" gives
      // "24".
      if (digits.size() < run) digits.insert(0, run - digits.size(), '0');
      out += digits.substr(digits.size() - run);
    }
    i += run;
  }
  return out;
}

// Reads the numbers of the picture's fields from the text: false when a place of a number
// holds something other than a digit or a blank, or a literal does not match.
template <class Store>
bool ReadPicture(std::string_view picture, std::string_view text, const char* letters,
                 Store store) {
  // Equal lengths let one index serve both the picture and the text.
  if (text.size() != picture.size()) return false;
  for (std::size_t i = 0; i < picture.size();) {
    char l = static_cast<char>(Lower(picture[i]));
    bool field = false;
    for (const char* p = letters; *p; ++p)
      if (*p == l) field = true;
    if (!field) {
      if (text[i] != picture[i]) return false;
      ++i;
      continue;
    }
    std::size_t run = 1;
    while (i + run < picture.size() && Lower(picture[i + run]) == l) ++run;
    int n = 0;
    for (std::size_t k = i; k < i + run; ++k) {
      char c = text[k];
      // A blank is a zero wherever it stands: " 7" reads as 7, but "7 " as 70.
      if (c == ' ') c = '0';
      if (c < '0' || c > '9') return false;
      n = n * 10 + (c - '0');
    }
    store(l, n, static_cast<int>(run));
    i += run;
  }
  return true;
}

}  // namespace

int32_t CurrentTime() {
  // The cost of the call is added first, so the time read already includes it.
  pc().clock.Advance(kBiosCallNs);
  DateTime t = DosNow();
  return t.hour * 3600 + t.minute * 60 + t.second;
}

int32_t TimeMs() {
  pc().clock.Advance(kBiosCallNs);
  return static_cast<int32_t>(DosMsOfDay());
}

DayNumber Today() {
  pc().clock.Advance(kBiosCallNs);
  DateTime t = DosNow();
  return DMYtoDate(t.day, t.month, t.year);
}

bool ValidDate(int day, int month, int year) {
  return year >= kFirstYear && year <= kLastYear && day >= 1 && day <= DaysInMonth(month, year);
}

DayNumber DMYtoDate(int day, int month, int year) {
  if (!ValidDate(day, month, year)) return kBadDate;
  return static_cast<DayNumber>(DaysBefore(day, month, year));
}

void DateToDMY(DayNumber date, int& day, int& month, int& year) {
  // Zeroed before the check, so that a refused date still leaves defined results.
  day = month = year = 0;
  if (date > kLastDay) return;
  // Civil from days, counted from 1 March of year 0.
  int32_t z = date + 693901;
  int32_t era = z / 146097;
  int32_t doe = z - era * 146097;
  // The divisions take out the leap days before dividing by 365. For date 0, doe is 109513 and yoe
  // is (109513 - 75 + 2 - 0) / 365 = 299.
  int32_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int32_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int32_t mp = (5 * doy + 2) / 153;
  day = doy - (153 * mp + 2) / 5 + 1;
  month = mp < 10 ? mp + 3 : mp - 9;
  year = yoe + era * 400 + (month <= 2 ? 1 : 0);
}

int DayOfWeek(DayNumber date) {
  if (date > kLastDay) return -1;
  return (date + 1) % 7;  // 1 January 1900 was a Monday
}

int32_t HMStoTime(int hours, int minutes, int seconds) {
  if (hours < 0 || hours > 23 || minutes < 0 || minutes > 59 || seconds < 0 || seconds > 59)
    return kBadTime;
  return hours * 3600 + minutes * 60 + seconds;
}

void TimeToHMS(int32_t t, int& hours, int& minutes, int& seconds) {
  if (t < 0 || t >= kSecondsPerDay) {
    hours = minutes = seconds = 0;
    return;
  }
  hours = t / 3600;
  minutes = t / 60 % 60;
  seconds = t % 60;
}

std::string TimeToTimeString(std::string_view picture, int32_t t) {
  int h, m, s;
  TimeToHMS(t, h, m, s);
  bool bad = t < 0 || t >= kSecondsPerDay;
  // For a bad time FillPicture never asks for values, so the zeros from TimeToHMS do not appear.
  return FillPicture(picture, "hms", bad, [&](char l) { return l == 'h' ? h : l == 'm' ? m : s; });
}

std::string DateToDateString(std::string_view picture, DayNumber date) {
  int d, m, y;
  DateToDMY(date, d, m, y);
  bool bad = date > kLastDay;
  return FillPicture(picture, "dmy", bad, [&](char l) { return l == 'd' ? d : l == 'm' ? m : y; });
}

int32_t TimeStringToTime(std::string_view picture, std::string_view text) {
  int h = 0, m = 0, s = 0;
  bool ok = ReadPicture(picture, text, "hms", [&](char l, int n, int) {
    (l == 'h' ? h : l == 'm' ? m : s) = n;
  });
  return ok ? HMStoTime(h, m, s) : kBadTime;
}

DayNumber DateStringToDate(std::string_view picture, std::string_view text) {
  // y starts at -1 to tell a picture without a year from a year typed as 0.
  int d = 0, m = 0, y = -1, yearDigits = 0;
  bool ok = ReadPicture(picture, text, "dmy", [&](char l, int n, int run) {
    if (l == 'd') d = n;
    if (l == 'm') m = n;
    // The width comes from the picture, not from the number: 0024 under "yyyy" stays year 24 and
    // is refused by DMYtoDate.
    if (l == 'y') y = n, yearDigits = run;
  });
  if (!ok) return kBadDate;
  if (y < 0) {
    int td, tm;
    DateToDMY(Today(), td, tm, y);
  } else if (yearDigits <= 2) {
    // Two-digit years: 00..78 are 2000..2078, 79..99 are 1979..1999.
    y += y <= kLastYear % 100 ? 2000 : 1900;
  }
  return DMYtoDate(d, m, y);
}

bool ExistFile(std::string_view name) {
  return dos::FileExists(name);
}

}  // namespace platform::kit
