// The search in the day logs. An entry form over the service parameters sets the date and
// time range, the mould, the shift, the class of shots, the special field, the mould name and
// the output target; F3 picks the log columns, F4 lists the error texts, F5 the moulds with
// their good-shot counters, F9 searches. The search reads the day files of the range through
// the viewer's selection, passes every record through its six filters, and sends the records
// that pass to the target: the monitor (a table under the columns' heading lines), the
// printer (the same table), the profile print (each record in full), or a CSV file for a
// spreadsheet.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tools {

void LogSearchInit();
// The menu's "Search in logdata": the parameters are read on entry and written on leaving.
void SearchLogData();
// The search over the parameters as they stand, to their output target. Returns the records
// that passed the filters and were put out.
int32_t RunLogSearch();

// The parameter form of the search (full) or of the profile print (range and mould only,
// F9 prints the profiles).
void EditSearchParameters(bool profilePrint);

// A CSV file name as the operator gives it: 1 to 8 letters, digits, '_' or '-'.
bool ValidCsvName(std::string_view name);

}  // namespace tools
