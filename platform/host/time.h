// The host's time: its steady clock and its sleep, which pace the PC clock in a program's
// run, and its calendar in local time, which starts the PC's date and stamps the files.
#pragma once

#include <cstdint>

namespace platform::host {

// The host's steady clock in ns (from an arbitrary start; it never goes back).
int64_t MonotonicNs();
// Sleeps about that long.
void SleepNs(int64_t ns);

// A moment of the host's calendar, in its local time.
struct LocalTime {
  int year = 1980, month = 1, day = 1;
  int hour = 0, minute = 0, second = 0;
  int dayOfWeek = 2;  // 0 = Sunday
};
// Seconds since 1970 now.
int64_t WallSeconds();
// The local time of the moment; false when the host cannot say.
bool LocalTimeOf(int64_t secondsSince1970, LocalTime& t);
// The moment of the local time (its day of the week aside).
int64_t SecondsOfLocalTime(const LocalTime& t);

}  // namespace platform::host
