// The day log, the control log and the screen files. The day log keeps the shot records of
// every cycle, one file a day ("LOG\yyyymmdd.LO5", the date of the cycle's first shot); the
// control log keeps the samples of each cycle, one numbered file a cycle
// ("CTRLLOG\n.CTL"); the screen files ("D:1.SCR" to "D:3.SCR") hold the text screen after
// each shot, for printing at the end of the cycle.
//
// Both logs are trimmed before the disk runs full and kept to a number of files: at most 60
// day files (the oldest name goes first) and 100 control-log files (the lowest number goes
// first). On a full disk the production records come first: a control-log file is written
// only with room left for the cycle's day-log records, and a day-log append that does not
// fit keeps the records that fit, whole. A file that cannot be written is reported in an
// error box naming it; the collector goes on with the cycle.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace services {

// Day files in "LOG\", and the name of the one last written ("LOG\" + date + ".LO5").
extern uint16_t& DayLogCount;
extern std::string& LastDayLogName;
// Lowest and highest number of the control-log files in "CTRLLOG\".
extern int32_t& ControlLogFirst;
extern int32_t& ControlLogLast;

inline constexpr uint16_t kMostDayFiles = 60;
inline constexpr int32_t kDayLogSpaceNeeded = 4096;
inline constexpr int32_t kMostControlLogFiles = 100;
// One control-log record and the day log's margin.
inline constexpr int32_t kControlLogSpaceNeeded = 21672 + 4096;

// The day files present at start-up: their number, and the greatest name as the last one
// written, so that a restart goes on appending and counting where the last run left off.
void ScanDayLogs();
// The numbers of the control-log files present (none: first 1, last 0).
void ScanControlLogs();

// Appends the cycle's records to the day file of the shot-1 date: shots 1 to CurrentShot and,
// for more than one shot of a mould whose shots are not separate parts, the total record.
// Erases the oldest day file first when the disk is nearly full, and one more when 60 day
// files are counted.
void AppendShotLog();
// Erases the day file with the smallest name other than Keep (the file the running append
// writes); nothing when there is no other.
void DeleteOldestLog(std::string_view Keep);
// Writes the cycle's control-log buffer as the next control-log file when the control log is
// on and a sample was taken since the last write, and the disk has room for it beside the
// day-log records the cycle stores.
void WriteControlLog();

// The 4000 bytes of the text screen into the file, and back.
void SaveScreenToFile(std::string_view Name);
// False when the file is missing or short; the screen is then left as it was.
bool LoadScreenFromFile(std::string_view Name);

}  // namespace services
