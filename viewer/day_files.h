// The day files of a deviation run and the filters of its records. Before the run reads a
// shot, the day files in "LOG" are listed, each checked to hold whole 559-byte shot records,
// and those of the date range of the search criteria kept in ascending name order. Every
// record the run reads then passes six filters built from the criteria; only records that
// pass all six count.
#pragma once

#include <cstdint>

#include "cycle/shot_log_record.h"
#include "platform/pascal/pstring.h"
#include "viewer/log_scan_tools.h"

namespace viewer {

extern DayFileNameTable& DayFileNames;
// The names found; after the selection, the names selected, in entries 1..DayFileCount.
extern uint16_t& DayFileCount;
// The file names of the first and the last day of the range.
extern DayFileName& FromName;
extern DayFileName& ToName;
// The entry of DayFileNames whose file the run is reading.
extern uint16_t& FileIndex;

// The mould-name filter, prepared from the criteria at the start of each run.
extern platform::PString<24>& FilterName;
extern bool& NameFilterOn;
extern bool& SubstringMode;

// The run's record buffer: the shot record last read, which the filters test.
extern cycle::ShotLogRecord& RunRecord;

// Lists and checks the day files and keeps those of the date range. A file of the wrong
// size (not whole records) is shown in a box, and the run goes on: its readers take the
// whole records only. False when the run cannot go on: no day file at all (quietly), "LOG"
// missing (box) or more than 60 files in the range (box). The current directory is the same
// after.
bool SelectDayFiles();
// The file name of a day ("yyyymmdd.LO5").
DayFileName DayFileNameOf(uint16_t day);

void PrepareNameFilter();
bool ShotClassMatches();
bool MouldNoMatches();
bool TimeInRange();
bool ShiftMatches();
bool MouldNameMatches();
bool ExtraNoMatches();
// The six in the run's order: the first that fails drops the record.
bool RecordMatches();

}  // namespace viewer
