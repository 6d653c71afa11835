// A small day log of today for the targets whose input is not the day log itself: three
// shots of two moulds, written as the collector writes its records.
#pragma once

#include <string>
#include <string_view>

namespace fuzz {

// The name of today's day file in the working folder ("LOG/yyyymmdd.LO5").
std::string TodaysDayFile();
// Writes the three records as today's day file.
void WriteSampleDayLog();
// The input's bytes as a day file: as they came, or cut to whole records.
std::string DayFileOf(std::string_view bytes, bool wholeRecords);

}  // namespace fuzz
