// Dates and times of the kit. A date is a DayNumber: days since 1 January 1900 in 16 bits
// (0 = 1900-01-01, FFFFh = no date; years 1900 to 2078). A time of day is a longint of seconds
// since midnight; the millisecond clock gives milliseconds since midnight. The clock reads go
// to the DOS clock and cost a BIOS call each.
//
// Pictures: in a time picture "hh", "mm", "ss" are hour, minute and second; in a date picture
// "dd", "mm", "yyyy" and "yy" are day, month, four-digit and two-digit year. Each run of a
// letter is a zero-padded number as wide as the run (a wider number keeps its low digits);
// every other character is copied. "h", "m", "s", "d", "y" work in either letter case.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pc/calendar.h"

namespace platform::kit {

using DayNumber = uint16_t;
inline constexpr DayNumber kBadDate = 0xFFFF;
inline constexpr int kFirstYear = 1900;
inline constexpr int kLastYear = 2078;
inline constexpr int32_t kSecondsPerDay = 86400;
inline constexpr int32_t kBadTime = -1;

// The DOS clock.
int32_t CurrentTime();  // seconds since midnight
int32_t TimeMs();       // milliseconds since midnight
DayNumber Today();

using platform::DaysInMonth;
using platform::IsLeapYear;
bool ValidDate(int day, int month, int year);
// kBadDate for a date that does not exist or lies outside 1900..2078.
DayNumber DMYtoDate(int day, int month, int year);
// Day, month and year of a date (all 0 for kBadDate or a number past 31 December 2078).
void DateToDMY(DayNumber date, int& day, int& month, int& year);
// 0 = Sunday .. 6 = Saturday; -1 for no date.
int DayOfWeek(DayNumber date);

// Seconds since midnight (kBadTime when out of range).
int32_t HMStoTime(int hours, int minutes, int seconds);
void TimeToHMS(int32_t t, int& hours, int& minutes, int& seconds);

// Text of a time or date by picture; no date or an invalid time gives blanks in the places
// of the numbers.
std::string TimeToTimeString(std::string_view picture, int32_t t);
std::string DateToDateString(std::string_view picture, DayNumber date);
// Reads a time or a date back by the same picture (blanks in a number count as zeros, as
// on an entry screen); kBadTime / kBadDate when it does not hold a valid one. A picture
// without a year takes the year of Today().
int32_t TimeStringToTime(std::string_view picture, std::string_view text);
DayNumber DateStringToDate(std::string_view picture, std::string_view text);

// The file exists in the working directory or on its drive (DOS name).
bool ExistFile(std::string_view name);

}  // namespace platform::kit
