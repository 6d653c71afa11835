/*
 * Wraps the C library's clocks and calendar and holds no state; LocalTimeOf and SecondsOfLocalTime
 * turn a moment into local fields and back.
 */
#include "platform/host/time.h"

#include <time.h>

#include <ctime>

namespace platform::host {

namespace {
constexpr int64_t kNsPerSecond = 1'000'000'000;
}

int64_t MonotonicNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

void SleepNs(int64_t ns) {
  // 1,500,000,000 ns becomes 1 s and 500,000,000 ns. A signal can end the sleep early, as the rest
  // is not slept.
  timespec ts{static_cast<time_t>(ns / kNsPerSecond), static_cast<long>(ns % kNsPerSecond)};
  nanosleep(&ts, nullptr);
}

int64_t WallSeconds() {
  return static_cast<int64_t>(std::time(nullptr));
}

bool LocalTimeOf(int64_t secondsSince1970, LocalTime& t) {
  std::time_t s = static_cast<std::time_t>(secondsSince1970);
  std::tm lt{};
  if (!localtime_r(&s, &lt)) return false;
  // tm counts years from 1900 and months from 0.
  t.year = lt.tm_year + 1900;
  t.month = lt.tm_mon + 1;
  t.day = lt.tm_mday;
  t.hour = lt.tm_hour;
  t.minute = lt.tm_min;
  t.second = lt.tm_sec;
  t.dayOfWeek = lt.tm_wday;
  return true;
}

int64_t SecondsOfLocalTime(const LocalTime& t) {
  std::tm lt{};
  lt.tm_year = t.year - 1900;
  lt.tm_mon = t.month - 1;
  lt.tm_mday = t.day;
  lt.tm_hour = t.hour;
  lt.tm_min = t.minute;
  lt.tm_sec = t.second;
  // -1 lets mktime decide whether summer time holds.
  lt.tm_isdst = -1;
  return static_cast<int64_t>(std::mktime(&lt));
}

}  // namespace platform::host
