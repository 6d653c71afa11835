// The day files of a run: the selection over a "LOG" the collector's day-log writer filled
// (dates, blank dates, torn files, too many files, no folder), the name sort, and the six
// record filters as tables of records kept and dropped.
#include "viewer/day_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "services/log_files.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/search_form.h"
#include "viewer/shift_editor.h"

namespace {

using namespace viewer;
using platform::kit::DMYtoDate;

class DayFilesTest : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    // The base fixture goes first, so that LOG is made in the environment it sets up.
    ViewerTest::SetUp();
    platform::dos::MkDir("LOG");
  }
  // One shot of the day appended by the collector's writer.
  void LogShot(uint16_t day, uint16_t mould = 1) {
    // Slot 1 is cleared before it is filled, so nothing of an earlier shot gets into the record.
    // CurrentShot then points the writer at that slot, and the record's date decides the file: 2
    // January 1995 goes to 19950102.LO5.
    cycle::ShotRecords[1] = cycle::ShotLogRecord{};
    cycle::ShotRecords[1].RecordDate = day;
    cycle::ShotRecords[1].MouldNumber = mould;
    cycle::CurrentShot = 1;
    services::AppendShotLog();
  }
  std::vector<std::string> Selected() {
    std::vector<std::string> names;
    // The name table is counted from 1, as are the shot records.
    for (int i = 1; i <= DayFileCount; ++i) names.push_back(DayFileNames[i].str());
    return names;
  }
  // Selection with the box answered: the box's text, or "" when none was shown.
  bool SelectAnswering(std::string& box) {
    // The queued Esc serves as the probe: a box takes it, so a key still waiting after the call
    // means that no box came up. The box string receives the word "shown", not the message itself.
    platform::kit::PushKey(platform::kit::kKeyEsc);
    bool goesOn = SelectDayFiles();
    box = platform::kit::KeyPressed() ? "" : "shown";
    // Removes an unused Esc, which would otherwise answer the next box and hide it from a later
    // check.
    platform::kit::FlushKeys();
    return goesOn;
  }
};

// The value of a blank date. As a from date it opens the range downwards, as a to date upwards.
constexpr uint16_t kNoDate = 0xFFFF;

TEST_F(DayFilesTest, TheDaysOfTheRangeAreSelectedInAscendingOrder) {
  // Logged out of order, so that ascending names show the sorting and not just the order of
  // writing.
  for (int d : {5, 1, 3, 2, 4}) LogShot(DMYtoDate(d, 1, 1995));
  // One day below the lowest limit, 19800101, so it is left out even when both dates are blank.
  // The 2099 file lies inside the upper limit and is selected whenever the to date is blank.
  WriteFile("LOG/19791231.LO5", "");
  WriteFile("LOG/20990101.LO5", "");
  struct Case {
    const char* name;
    uint16_t from, to;
    std::vector<std::string> selected;
  };
  const uint16_t jan2 = DMYtoDate(2, 1, 1995), jan4 = DMYtoDate(4, 1, 1995);
  const Case cases[] = {
      {"2 to 4 January", jan2, jan4, {"19950102.LO5", "19950103.LO5", "19950104.LO5"}},
      {"one day", jan4, jan4, {"19950104.LO5"}},
      {"from after to", jan4, jan2, {}},
      {"no from date", kNoDate, jan2, {"19950101.LO5", "19950102.LO5"}},
      {"no to date", jan4, kNoDate, {"19950104.LO5", "19950105.LO5", "20990101.LO5"}},
      {"no dates",
       kNoDate,
       kNoDate,
       {"19950101.LO5", "19950102.LO5", "19950103.LO5", "19950104.LO5", "19950105.LO5",
        "20990101.LO5"}},
  };
  for (const Case& c : cases) {
    SearchCriteria.FromDate = c.from;
    SearchCriteria.ToDate = c.to;
    // True even for "from after to", where nothing is selected: day files exist, they are just
    // outside the range.
    EXPECT_TRUE(SelectDayFiles()) << c.name;
    EXPECT_EQ(Selected(), c.selected) << c.name;
    // The current directory has to be the root again after the search in LOG.
    EXPECT_EQ(platform::dos::GetDir(0), "C:\\") << c.name;
  }
  // These are the limits left by the last case, with both dates blank. 99 is no month or day, but
  // as text 20999999 sorts after every real day of 2099.
  EXPECT_EQ(FromName, "19800101.LO5");
  EXPECT_EQ(ToName, "20999999.LO5");
}

TEST_F(DayFilesTest, SizesAreCheckedInEveryFileWhateverItsDate) {
  // Two shots of one day go into a single file, so its size is that of two records.
  LogShot(DMYtoDate(2, 1, 1995));
  LogShot(DMYtoDate(2, 1, 1995));
  // An empty file holds zero whole records, so it passes the size check and is selected.
  WriteFile("LOG/19950103.LO5", "");
  SearchCriteria.FromDate = 0;
  SearchCriteria.ToDate = kNoDate;
  std::string box;
  EXPECT_TRUE(SelectAnswering(box));
  EXPECT_EQ(box, "");
  EXPECT_EQ(Selected(), (std::vector<std::string>{"19950102.LO5", "19950103.LO5"}));
  // A file of 560 bytes shows the box even outside the range; then the run goes on with
  // the files of the range, a torn one among them, whose readers take its whole records.
  WriteFile("LOG/19900101.LO5", std::string(560, '\0'));
  // Two whole records of 559 bytes and 183 bytes of a third, 1301 in all.
  WriteFile("LOG/19950103.LO5", std::string(2 * 559 + 183, '\0'));
  SearchCriteria.FromDate = DMYtoDate(2, 1, 1995);
  // No key is queued, so the box's wait for one throws and leaves the box on the screen, where the
  // next line can read it.
  EXPECT_THROW(SelectDayFiles(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Wrong version or errors on disk  Press ESC"));
  EXPECT_TRUE(SelectAnswering(box));
  EXPECT_EQ(box, "shown");
  // The 560-byte file of 1990 brought up the box but is outside the range, while the torn file of
  // 3 January is kept.
  EXPECT_EQ(Selected(), (std::vector<std::string>{"19950102.LO5", "19950103.LO5"}));
  EXPECT_EQ(platform::dos::GetDir(0), "C:\\");
}

TEST_F(DayFilesTest, NoDayFileEndsTheRunQuietlyAndNoFolderWithABox) {
  std::string box;
  // LOG is there but empty: the result is false and no box is shown.
  EXPECT_FALSE(SelectAnswering(box));
  EXPECT_EQ(box, "");
  // Works because nothing was logged in this test and the folder is still empty.
  platform::dos::RmDir("LOG");
  EXPECT_THROW(SelectDayFiles(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("No LOG directory  Press ESC"));
  EXPECT_FALSE(SelectAnswering(box));
  EXPECT_EQ(box, "shown");
  EXPECT_EQ(platform::dos::GetDir(0), "C:\\");
}

TEST_F(DayFilesTest, SixtyFilesOfTheRangeAreTheMost) {
  uint16_t first = DMYtoDate(1, 1, 1995);
  // 61 days from 1 January to 2 March 1995, each file one whole record long so that the size check
  // stays silent.
  for (int d = 0; d < 61; ++d)
    WriteFile("LOG/" + platform::kit::DateToDateString("yyyymmdd", uint16_t(first + d)) + ".LO5",
              std::string(559, '\0'));
  // Leaving out 1 January brings the 61 files down to 60, which still fit.
  SearchCriteria.FromDate = uint16_t(first + 1);
  SearchCriteria.ToDate = kNoDate;
  std::string box;
  EXPECT_TRUE(SelectAnswering(box));
  EXPECT_EQ(DayFileCount, 60);
  EXPECT_EQ(DayFileNames[60], "19950302.LO5");
  // Taking 1 January in again makes it 61, one too many.
  SearchCriteria.FromDate = first;
  EXPECT_THROW(SelectDayFiles(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("More than 60 day files selected  Press ESC"));
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_THROW(SelectDayFiles(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Mas de 60 ficheros dia elegidos Pulse ESC"));
}

TEST_F(DayFilesTest, TheSortAgreesWithAByteOrderSort) {
  // The fixed seed gives the same names on each run, so a failing round can be repeated.
  std::mt19937 random(60);
  for (int round = 0; round < 50; ++round) {
    int n = 1 + int(random() % 60);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) {
      // The dates come from a span of only 40 days, so rounds with many names contain duplicates.
      std::string name =
          platform::kit::DateToDateString("yyyymmdd", uint16_t(30000 + random() % 40)) + ".LO5";
      if (random() % 3 == 0) name[0] = '\xFF';  // taken out of a selection
      // Cuts the name to between 0 and 12 characters, which includes the empty name and prefixes
      // of other names. A prefix has to sort before the longer name.
      if (random() % 7 == 0) name = name.substr(0, random() % 13);
      names.push_back(name);
    }
    DayFileNameTable table{};
    // The table is filled from index 1, the vector from 0, hence the shift by one.
    for (int i = 0; i < n; ++i) table[i + 1] = names[std::size_t(i)];
    SortFileNames(table, 1, uint16_t(n));
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
      // Bytes are compared unsigned. Where char is signed, FFh would count as -1 and come before
      // the digits instead of after them.
      return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                          [](char x, char y) { return uint8_t(x) < uint8_t(y); });
    });
    for (int i = 0; i < n; ++i) ASSERT_EQ(table[i + 1].str(), names[std::size_t(i)]) << round;
  }
}

struct FilterCase {
  const char* name;
  // Runs after the defaults of the loop below are in place, so a case sets only what it is about.
  std::function<void()> set;  // criteria and record
  bool (*filter)();
  bool passes;
};

TEST_F(DayFilesTest, EachFilterKeepsAndDropsItsRecords) {
  auto& c = SearchCriteria;
  auto& r = RunRecord;
  // Seconds since midnight: 08:00:00 is 28800 and 23:59:59 is 86399.
  auto time = [](int h, int m, int s) { return h * 3600 + m * 60 + s; };
  const FilterCase cases[] = {
      {"class 0", [&] { c.ShotClass = 0; }, ShotClassMatches, true},
      {"class 1 no alarm", [&] { c.ShotClass = 1; }, ShotClassMatches, false},
      {"class 1 alarm bit",
       [&] {
         c.ShotClass = 1;
         // The top bit of a later byte, so looking at the first byte or the low bits alone would
         // miss it.
         r.AlarmSet[7] = 0x80;
       },
       ShotClassMatches, true},
      {"class 1 PLC byte",
       [&] {
         c.ShotClass = 1;
         // PLC bytes count as alarms too, even with the alarm set empty.
         r.PlcBytes[19] = 1;
       },
       ShotClassMatches, true},
      {"class 1 first alarm byte",
       [&] {
         c.ShotClass = 1;
         r.AlarmSet[0] = 1;
       },
       ShotClassMatches, true},
      {"class 1 warning only",
       [&] {
         c.ShotClass = 1;
         r.LoggedWarningSet = 4;
       },
       ShotClassMatches, false},
      {"class 2 warning",
       [&] {
         c.ShotClass = 2;
         r.LoggedWarningSet = 4;
       },
       ShotClassMatches, true},
      {"class 2 alarm only",
       [&] {
         c.ShotClass = 2;
         r.AlarmSet[0] = 1;
       },
       ShotClassMatches, false},
      {"class 3 alarm",
       [&] {
         c.ShotClass = 3;
         r.PlcBytes[0] = 1;
       },
       ShotClassMatches, true},
      {"class 3 warning",
       [&] {
         c.ShotClass = 3;
         // The highest warning bit, which would make the value negative if it were taken as
         // signed.
         r.LoggedWarningSet = 1u << 31;
       },
       ShotClassMatches, true},
      {"class 3 neither", [&] { c.ShotClass = 3; }, ShotClassMatches, false},
      {"class 4 damaged",
       [&] {
         // Classes end at 3. A value above that keeps nothing, not even a record with an alarm.
         c.ShotClass = 4;
         r.AlarmSet[0] = 1;
       },
       ShotClassMatches, false},
      {"any mould",
       [&] {
         c.MouldNo = 0;
         r.MouldNumber = 17;
       },
       MouldNoMatches, true},
      {"that mould",
       [&] {
         c.MouldNo = 17;
         r.MouldNumber = 17;
       },
       MouldNoMatches, true},
      {"another mould",
       [&] {
         c.MouldNo = 17;
         r.MouldNumber = 18;
       },
       MouldNoMatches, false},
      {"equal times", [&] { r.RecordTime = 0; }, TimeInRange, true},
      {"first day before",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         // FileIndex tells which day the record belongs to. File 1 is the first day, where the
         // from time applies, and 07:59:59 is one second too early.
         FileIndex = 1;
         r.RecordTime = time(7, 59, 59);
       },
       TimeInRange, false},
      {"first day at",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         FileIndex = 1;
         r.RecordTime = time(8, 0, 0);
       },
       TimeInRange, true},
      {"middle day",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         FileIndex = 2;
         // 02:00 is outside 08:00 to 16:00 but passes, because the range runs without a break from
         // 08:00 on the first day to 16:00 on the last.
         r.RecordTime = time(2, 0, 0);
       },
       TimeInRange, true},
      {"last day at",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         FileIndex = 3;
         // The to time itself still belongs to the range; one second later does not.
         r.RecordTime = time(16, 0, 0);
       },
       TimeInRange, true},
      {"one day after",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         // Makes the range a single day, so file 1 is the first and the last at once and the to
         // time applies to it.
         ToName = FromName;
         FileIndex = 1;
         r.RecordTime = time(16, 0, 1);
       },
       TimeInRange, false},
      {"last day after",
       [&] {
         c.FromTime = time(8, 0, 0);
         c.ToTime = time(16, 0, 0);
         FileIndex = 3;
         r.RecordTime = time(16, 0, 1);
       },
       TimeInRange, false},
      {"blank to time drops the last day",
       [&] {
         c.FromTime = 0;
         // A blank time is -1, and even midnight, 0, is later than that, so no record of the last
         // day passes.
         c.ToTime = -1;
         FileIndex = 3;
         r.RecordTime = 0;
       },
       TimeInRange, false},
      {"blank from time tests nothing first",
       [&] {
         // Any time of day is at or above -1, so the first day is kept whole. The to time of 0 is
         // not applied, as file 1 is not the last day.
         c.FromTime = -1;
         c.ToTime = 0;
         FileIndex = 1;
         r.RecordTime = 0;
       },
       TimeInRange, true},
      {"all shifts", [&] { c.Shift = 0; }, ShiftMatches, true},
      {"night 23:59:59",
       [&] {
         // Shift 2 runs from 22:00 to 06:00 over midnight, so a time belongs to it when it is at
         // or after the start or at or before the end.
         c.Shift = 2;
         r.RecordTime = time(23, 59, 59);
       },
       ShiftMatches, true},
      {"night 00:00:00",
       [&] {
         c.Shift = 2;
         r.RecordTime = 0;
       },
       ShiftMatches, true},
      {"night 22:00:00",
       [&] {
         c.Shift = 2;
         r.RecordTime = time(22, 0, 0);
       },
       ShiftMatches, true},
      {"night 06:00:00",
       [&] {
         c.Shift = 2;
         // Both ends of a shift are included, so 06:00:00 counts for the night shift here and for
         // the day shift further down.
         r.RecordTime = time(6, 0, 0);
       },
       ShiftMatches, true},
      {"night 06:00:01",
       [&] {
         c.Shift = 2;
         r.RecordTime = time(6, 0, 1);
       },
       ShiftMatches, false},
      {"night 21:59:59",
       [&] {
         c.Shift = 2;
         r.RecordTime = time(21, 59, 59);
       },
       ShiftMatches, false},
      {"day 10:00",
       [&] {
         c.Shift = 1;
         r.RecordTime = time(10, 0, 0);
       },
       ShiftMatches, true},
      {"day 06:00:00",
       [&] {
         c.Shift = 1;
         r.RecordTime = time(6, 0, 0);
       },
       ShiftMatches, true},
      {"day 14:00:00",
       [&] {
         c.Shift = 1;
         r.RecordTime = time(14, 0, 0);
       },
       ShiftMatches, true},
      {"day 14:00:01",
       [&] {
         c.Shift = 1;
         r.RecordTime = time(14, 0, 1);
       },
       ShiftMatches, false},
      {"empty shift passes all",
       [&] {
         // Shift 3 starts and ends at 10:00. Equal times mean no limit, so 03:00 passes.
         c.Shift = 3;
         r.RecordTime = time(3, 0, 0);
       },
       ShiftMatches, true},
      {"late shift 4",
       [&] {
         c.Shift = 4;
         r.RecordTime = time(18, 0, 0);
       },
       ShiftMatches, true},
      {"late shift 4 before it",
       [&] {
         c.Shift = 4;
         r.RecordTime = time(13, 59, 59);
       },
       ShiftMatches, false},
      {"shift 5 damaged", [&] { c.Shift = 5; }, ShiftMatches, false},
      {"shift 255 damaged", [&] { c.Shift = 255; }, ShiftMatches, false},
      {"name *",
       [&] {
         c.MouldName = "*";
         r.MouldName = "X";
       },
       MouldNameMatches, true},
      {"name empty",
       [&] {
         c.MouldName = "";
         r.MouldName = "X";
       },
       MouldNameMatches, true},
      {"AB* in XABY",
       [&] {
         // The star is taken out and the remaining "AB" may stand anywhere in the name, not just
         // at its start.
         c.MouldName = "AB*";
         r.MouldName = "XABY";
       },
       MouldNameMatches, true},
      {"A*B in XABY",
       [&] {
         // The star is no wildcard between letters: taken out it leaves "AB", which XABY contains
         // and AXB does not.
         c.MouldName = "A*B";
         r.MouldName = "XABY";
       },
       MouldNameMatches, true},
      {"A*B not in AXB",
       [&] {
         c.MouldName = "A*B";
         r.MouldName = "AXB";
       },
       MouldNameMatches, false},
      {"*AB* not in AB",
       [&] {
         // Only the first star is taken out. The second remains as a plain character, so the name
         // has to contain "AB*".
         c.MouldName = "*AB*";
         r.MouldName = "XABY";
       },
       MouldNameMatches, false},
      {"*AB* in AB*",
       [&] {
         c.MouldName = "*AB*";
         r.MouldName = "xAB*";
       },
       MouldNameMatches, true},
      {"ab not AB",
       [&] {
         c.MouldName = "ab";
         r.MouldName = "AB";
       },
       MouldNameMatches, false},
      {"AB equal",
       [&] {
         c.MouldName = "AB";
         r.MouldName = "AB";
       },
       MouldNameMatches, true},
      {"AB not ABC",
       [&] {
         // Without a star the whole name has to be equal; a common beginning is not enough.
         c.MouldName = "AB";
         r.MouldName = "ABC";
       },
       MouldNameMatches, false},
      {"name length above 24",
       [&] {
         c.MouldName = std::string(24, 'N');
         // Sets the length past the 24 characters the field holds. The comparison has to stop at
         // 24, where both names agree.
         c.MouldName.length = 200;
         r.MouldName = std::string(24, 'N');
       },
       MouldNameMatches, true},
      {"any special field",
       [&] {
         c.ExtraNo = 0;
         r.SpecialFieldNumber = 9;
       },
       ExtraNoMatches, true},
      {"that special field",
       [&] {
         c.ExtraNo = 9;
         r.SpecialFieldNumber = 9;
       },
       ExtraNoMatches, true},
      {"another special field",
       [&] {
         c.ExtraNo = 9;
         r.SpecialFieldNumber = 65535;
       },
       ExtraNoMatches, false},
  };
  for (const FilterCase& f : cases) {
    // The cases share these globals and some change ToName or FileIndex, so criteria, record,
    // shifts and names are set up anew for each case.
    SearchCriteria = SearchCriteriaRecord{};
    RunRecord = cycle::ShotLogRecord{};
    ShiftTable[1] = {time(6, 0, 0), time(14, 0, 0)};
    ShiftTable[2] = {time(22, 0, 0), time(6, 0, 0)};
    ShiftTable[3] = {time(10, 0, 0), time(10, 0, 0)};
    ShiftTable[4] = {time(14, 0, 0), time(22, 0, 0)};
    DayFileNames[1] = "19950101.LO5";
    DayFileNames[2] = "19950102.LO5";
    DayFileNames[3] = "19950103.LO5";
    FromName = "19950101.LO5";
    ToName = "19950103.LO5";
    f.set();
    // Has to follow set(), since the name filter is prepared from the mould name the case has just
    // put in.
    PrepareNameFilter();
    EXPECT_EQ(f.filter(), f.passes) << f.name;
    // The cleared criteria let every record through, so the combined test has to give the same
    // answer as the one filter the case is about.
    EXPECT_EQ(RecordMatches(), f.passes) << f.name;
  }
}

}  // namespace
