// The viewer's start-up and its search form. The viewer runs in the collector's working
// directory on one screen: the search form over the search criteria, from which F9 starts the
// deviation run, F8 edits the shift times, Alt+D resets the criteria and Esc quits. The
// criteria are read from "NormalP.dat" at start and written back at quit; the service program
// keeps one record of the same type in its own parameter file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/pascal/le_int.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace viewer {

#pragma pack(push, 1)
struct SearchCriteriaRecord {
  platform::LeInt<int32_t> FromTime;   // seconds of the day; -1 none; tested in the first file
  platform::LeInt<int32_t> ToTime;     // tested in the last file
  platform::LeInt<uint16_t> FromDate;  // DayNumber; FFFFh no date
  platform::LeInt<uint16_t> ToDate;
  platform::LeInt<uint16_t> MouldNo;  // 0 any mould
  uint8_t Shift;                      // 0 all, 1..4 the shift windows
  uint8_t ShotClass;                  // 0 all, 1 errors, 2 warnings, 3 either
  platform::LeInt<uint16_t> ExtraNo;  // special-field number; 0 any
  uint8_t Spare18;
  // "" or "*" any name; a '*' makes the rest a substring test. The bytes after the text are
  // kept as they stood.
  platform::PString<24> MouldName;
  uint8_t Component;          // index into ComponentNames
  platform::Real6 Deviation;  // percent at the plot's edges
  uint8_t Spare51[8];         // kept as read
};
#pragma pack(pop)
static_assert(offsetof(SearchCriteriaRecord, FromTime) == 0);
static_assert(offsetof(SearchCriteriaRecord, ToTime) == 4);
static_assert(offsetof(SearchCriteriaRecord, FromDate) == 8);
static_assert(offsetof(SearchCriteriaRecord, ToDate) == 10);
static_assert(offsetof(SearchCriteriaRecord, MouldNo) == 12);
static_assert(offsetof(SearchCriteriaRecord, Shift) == 14);
static_assert(offsetof(SearchCriteriaRecord, ShotClass) == 15);
static_assert(offsetof(SearchCriteriaRecord, ExtraNo) == 16);
static_assert(offsetof(SearchCriteriaRecord, Spare18) == 18);
static_assert(offsetof(SearchCriteriaRecord, MouldName) == 19);
static_assert(offsetof(SearchCriteriaRecord, Component) == 44);
static_assert(offsetof(SearchCriteriaRecord, Deviation) == 45);
static_assert(offsetof(SearchCriteriaRecord, Spare51) == 51);
static_assert(sizeof(SearchCriteriaRecord) == 59);

inline constexpr const char* kCriteriaFileName = "NormalP.dat";

extern SearchCriteriaRecord& SearchCriteria;

// The measured values a run can analyse, by Component: shot weight, shot time, then per
// component 1..6 its flow, pressure, temperature and percentage.
inline constexpr int kComponentCount = 26;
std::string_view ComponentName(int index);

// The choice routine of the form's fields 5 (shift), 6 (display shot) and 9 (component).
void StepChoice(uint8_t& value, uint16_t fieldId, int16_t delta, std::string& text);
// Alt+D: the criteria to their defaults (the spare bytes at the end keep their value).
void ResetCriteria();
void ReadCriteriaFile();
void WriteCriteriaFile();

// The program.
void ViewerMainBlock();

}  // namespace viewer
