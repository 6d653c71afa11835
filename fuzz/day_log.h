// A small day log of today for the targets whose input is not the day log itself: three
// shots of two moulds, written as the collector writes its records.
#pragma once

#include <string>

namespace fuzz {

// The name of today's day file in the working folder ("LOG/yyyymmdd.LO5").
std::string TodaysDayFile();
// Writes the three records as today's day file.
void WriteSampleDayLog();

}  // namespace fuzz
