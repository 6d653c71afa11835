// What the units of the service program share: the log columns the parameters choose and the
// text of a shot record's field in each column, the error-text and mould-counter tables of
// the pick lists, and the small windows that ask a question or report a result.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "cycle/shot_log_record.h"

namespace tools {

void ServiceSupportInit();

// The log columns chosen in bytes 51..56 of the parameters, in their order: entries that name
// a field (0, 38, 39, 59 and numbers beyond 74 are skipped); none chosen gives date, time,
// mould number, set and actual weight and actual shot time.
inline constexpr int kChosenColumnsMax = 6;
std::vector<int> ChosenColumns();
// True when the entry names a field of the shot record.
bool IsFieldColumn(int entry);

// A column of the monitor and printer table: 10 characters, numbers right-aligned, joined by
// one blank.
inline constexpr int kCellWidth = 10;
std::string ColumnCell(int entry, const cycle::ShotLogRecord& r);
// The same field as a spreadsheet value: ISO dates and times, plain numbers with a decimal
// point, the mould name in UTF-8.
std::string ColumnValue(int entry, const cycle::ShotLogRecord& r);
// The three heading lines of the chosen columns.
std::string HeadingLine(const std::vector<int>& columns, int line);
std::string TableRow(const std::vector<int>& columns, const cycle::ShotLogRecord& r);

// "ErrText.dat" into the error-text table of the pick list: line i holds the text of number
// i (numbers above 400 are left out). False when the file cannot be read; the table is then
// empty.
bool LoadErrorTextTable();
// "Forbrug.dat" for the good-shot counters of the mould list (its missing-data message when
// it cannot be read).
void LoadMouldCounters();

// A framed window with the lines and a closing hint; waits for a key.
void ShowNotice(const std::vector<std::string>& lines);
// A framed window with the question; the answer typed on its second line (Enter ends it, at
// most maxLength characters).
std::string AskLine(std::string_view question, int maxLength);

}  // namespace tools
