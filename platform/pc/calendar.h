// Date and time of day of the PC. The DOS clock, the BIOS tick count and the CMOS clock
// all follow the PC clock from one start moment (setting START "yyyy-mm-dd hh:mm:ss";
// default the host's local time when the program starts). Setting the DOS date or time moves
// an offset of the DOS clock only; the host's clock is never touched.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

struct DateTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int hundredths = 0;
  int dayOfWeek = 0;  // 0 = Sunday
};

// Local time in nanoseconds since 1 January 1970 (no time zone: the PC keeps local time).
int64_t PcStartLocalNs();
// The DOS clock now (PC start + PC clock + DOS offset).
int64_t DosNowNs();
DateTime DosNow();
// Moves the DOS clock so that it shows the given moment now.
void SetDosNow(int64_t localNs);
// The CMOS clock now (follows the PC clock unless a test moved it).
int64_t CmosNowNs();
void SetCmosNow(int64_t localNs);

// Reads a START value: exactly "yyyy-mm-dd hh:mm:ss", a day of 1980 to 2099 that exists and
// a time of day; false for anything else (no field rolls over into the next).
bool ParseStartMoment(std::string_view text, DateTime& t);
// Takes the start moment now (the PC's assembly calls it, so a START setting that is no such
// moment ends the program before it starts, as a SettingError).
void StartCalendar();

bool IsLeapYear(int year);
// Days of the month (1..12) in the year; 0 for a month outside 1..12.
int DaysInMonth(int month, int year);

// The host's local time of a moment given in seconds since 1970 (file stamps, the start
// moment when no START setting is given).
DateTime HostLocalDateTime(int64_t secondsSince1970);

// Calendar arithmetic on local nanoseconds since 1970.
DateTime ToDateTime(int64_t localNs);
int64_t FromDateTime(const DateTime& t);  // uses year..hundredths; dayOfWeek is ignored
// Milliseconds since midnight of the DOS clock.
int64_t DosMsOfDay();

}  // namespace platform
