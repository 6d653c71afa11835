/*
 * Chooses the shot files a deviation run will read and tests its records against the search
 * criteria. SelectDayFiles fills the name table and the two range names; PrepareNameFilter turns
 * the mould name into a pattern and two flags. Both have to run before the first record is tested.
 * For each record FileIndex and RunRecord must be set before RecordMatches, because TimeInRange
 * looks up the current file's name and all the filters read the record.
 */
#include "viewer/day_files.h"

#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "services/message_boxes.h"
#include "services/variant.h"
#include "viewer/search_form.h"
#include "viewer/shift_editor.h"

namespace viewer {

namespace {
struct DayFilesState {
  DayFileNameTable names{};
  uint16_t count = 0;
  DayFileName fromName, toName;
  uint16_t fileIndex = 1;
  platform::PString<24> filterName;
  bool nameFilterOn = false, substringMode = false;
  cycle::ShotLogRecord record{};
};
platform::Global<DayFilesState> days;

using services::VariantText;
const VariantText kWrongSize = {"Wrong version or errors on disk  Press ESC",
                                "Version erronea o error disco    Pulse ESC"};
const VariantText kTooMany = {"More than 60 day files selected  Press ESC",
                              "Mas de 60 ficheros dia elegidos Pulse ESC"};
const VariantText kNoLog = {"No LOG directory  Press ESC", "Sin directorio LOG  Pulse ESC"};

constexpr uint16_t kNoDate = 0xFFFF;
constexpr int32_t kRecordBytes = sizeof(cycle::ShotLogRecord);
constexpr uint8_t kAnyFile = 0x3F;
}  // namespace

DayFileNameTable& DayFileNames = days->names;
uint16_t& DayFileCount = days->count;
DayFileName& FromName = days->fromName;
DayFileName& ToName = days->toName;
uint16_t& FileIndex = days->fileIndex;
platform::PString<24>& FilterName = days->filterName;
bool& NameFilterOn = days->nameFilterOn;
bool& SubstringMode = days->substringMode;
cycle::ShotLogRecord& RunRecord = days->record;

DayFileName DayFileNameOf(uint16_t day) {
  return platform::kit::DateToDateString("yyyymmdd", day) + ".LO5";
}

bool SelectDayFiles() {
  namespace dos = platform::dos;
  DayFileCount = 0;
  // An open end becomes a name that leaves in every day from 1980 to 2099. The names start with
  // year, month and day in fixed width, so byte order is date order: 20231231.LO5 comes before
  // 20240101.LO5.
  FromName = SearchCriteria.FromDate == kNoDate ? DayFileName("19800101.LO5")
                                                : DayFileNameOf(SearchCriteria.FromDate);
  ToName = SearchCriteria.ToDate == kNoDate ? DayFileName("20999999.LO5")
                                            : DayFileNameOf(SearchCriteria.ToDate);
  // Reading IOResult clears an error left by earlier file work; otherwise the test after ChDir
  // could take it for a missing LOG.
  dos::IOResult();
  dos::ChDir("LOG");
  if (dos::IOResult() != 0) {
    services::ShowErrorBox(kNoLog());
    return false;
  }
  // Every file is size-checked, whatever its date; only the names of the range are kept.
  bool sizeError = false, tooMany = false;
  int found = 0;
  dos::SearchRec s;
  dos::FindFirst("*.LO5", kAnyFile, s);
  while (dos::DosError == 0) {
    ++found;
    // With records of 559 bytes a file of 1677 bytes holds three and passes; one of 1700 leaves 23
    // over and sets the flag.
    if (s.size % kRecordBytes != 0) sizeError = true;
    DayFileName name(s.name);
    if (!NameBelow(name, FromName) && !NameBelow(ToName, name)) {
      // The count is tested before it grows, so entry 60 is the last one filled and a 61st match
      // only sets the flag.
      if (DayFileCount == kDayFilesMax)
        tooMany = true;
      else
        DayFileNames[++DayFileCount] = name;
    }
    dos::FindNext(s);
  }
  dos::ChDir("..");
  // A day file that is not whole records (its end torn by a power cut) costs its last
  // piece only: the box says so, and the run reads the whole records of every file.
  if (sizeError) services::ShowErrorBox(kWrongSize());
  if (found == 0) return false;
  if (tooMany) {
    services::ShowErrorBox(kTooMany());
    return false;
  }
  // Files found but none in the range still give true, with a count of 0.
  if (DayFileCount > 1) SortFileNames(DayFileNames, 1, DayFileCount);
  return true;
}

void PrepareNameFilter() {
  FilterName = SearchCriteria.MouldName;
  NameFilterOn = false;
  std::string_view name = SearchCriteria.MouldName.view();
  if (name.empty() || name == "*") return;
  NameFilterOn = true;
  SubstringMode = false;
  std::string filter(name);
  // Only the first star is taken out, wherever it stands: AB*12 becomes a search for AB12, and a
  // second star stays in the pattern as a plain character.
  std::size_t star = filter.find('*');
  if (star != std::string::npos) {
    SubstringMode = true;
    filter.erase(star, 1);
    FilterName = filter;
  }
}

bool ShotClassMatches() {
  if (SearchCriteria.ShotClass == 0) return true;
  bool alarm = false;
  for (int i = 0; i <= 7; ++i) alarm = alarm || RunRecord.AlarmSet[i] != 0;
  for (int i = 0; i <= 19; ++i) alarm = alarm || RunRecord.PlcBytes[i] != 0;
  bool warning = RunRecord.LoggedWarningSet != 0;
  switch (SearchCriteria.ShotClass) {
    case 0:
      return true;
    case 1:
      return alarm;
    case 2:
      return warning;
    case 3:
      return alarm || warning;
    default:
      return false;
  }
}

bool MouldNoMatches() {
  return SearchCriteria.MouldNo == 0 || SearchCriteria.MouldNo == RunRecord.MouldNumber;
}

bool TimeInRange() {
  int32_t from = SearchCriteria.FromTime, to = SearchCriteria.ToTime;
  if (from == to) return true;
  int32_t t = RunRecord.RecordTime;
  const DayFileName& name = DayFileNames[FileIndex];
  // The times cut only the two end days. From 08:00 (28800) on the first day to 16:00 (57600) on
  // the last, a shot at 07:00 (25200) is dropped in the first file but kept in the later ones.
  if (name == FromName && t < from) return false;
  if (name == ToName && t > to) return false;
  return true;
}

bool ShiftMatches() {
  uint8_t shift = SearchCriteria.Shift;
  if (shift == 0) return true;
  if (shift > 4) return false;  // only from a damaged criteria file
  int32_t from = ShiftTable[shift].From, to = ShiftTable[shift].To;
  int32_t t = RunRecord.RecordTime;
  if (from < to) return from <= t && t <= to;
  // A shift over midnight, such as 22:00 to 06:00 (79200 to 21600), takes 23:00 and 01:00 but not
  // noon.
  if (from > to) return t >= from || t <= to;
  return true;
}

bool MouldNameMatches() {
  if (!NameFilterOn) return true;
  std::string_view name = RunRecord.MouldName.view();
  if (SubstringMode) return name.find(FilterName.view()) != std::string_view::npos;
  return name == FilterName.view();
}

bool ExtraNoMatches() {
  return SearchCriteria.ExtraNo == 0 || SearchCriteria.ExtraNo == RunRecord.SpecialFieldNumber;
}

bool RecordMatches() {
  return ShotClassMatches() && MouldNoMatches() && TimeInRange() && ShiftMatches() &&
         MouldNameMatches() && ExtraNoMatches();
}

}  // namespace viewer
