// The service program's units in a folder the collector wrote: the search to each of its
// targets, the profile print and the backup of the day files.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "cycle/pages/profile_print.h"
#include "cycle/printer_output.h"
#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "sim/cycle_sequencer.h"
#include "tests/e2e/collector_run.h"
#include "tests/tools/service_fixture.h"
#include "tools/log_search.h"
#include "tools/service_support.h"
#include "tools/service_tables.h"

namespace {

namespace fs = std::filesystem;
using platform::kNsPerMs;
using servicetest::kEnded;
using servicetest::kWaiting;
using testsupport::RowText;
using testsupport::ScreenContains;

class ServiceUnitsTest : public servicetest::ServiceTestOf<testsupport::CollectorRunTest> {
 protected:
  // Cycles of moulds 1, 2, 1, one shot each, logged into today's day file.
  void SetUp() override {
    ServiceTestOf::SetUp();
    std::vector<sim::CyclePlan> cycles;
    for (uint16_t position : {1, 2, 1}) {
      sim::CyclePlan c;
      c.position = position;
      c.shots = {sim::ShotPlan{.head = 1}};
      c.periodNs = 40'000 * kNsPerMs;
      cycles.push_back(c);
    }
    ASSERT_EQ(RunCollector("+130s x q Enter", cycles, 5'000 * kNsPerMs), 0)
        << testsupport::ScreenDump();
    plant.reset();
    for (const auto& e : fs::directory_iterator(workDir() / "LOG")) {
      dayFile = e.path().filename().string();
      std::string bytes = ReadFile("LOG/" + dayFile);
      for (std::size_t at = 0; at + sizeof(cycle::ShotLogRecord) <= bytes.size();
           at += sizeof(cycle::ShotLogRecord)) {
        cycle::ShotLogRecord r;
        std::memcpy(&r, bytes.data() + at, sizeof r);
        records.push_back(r);
      }
    }
    // At least a shot of each mould.
    ASSERT_GE(records.size(), 2u);
    ASSERT_EQ(records[0].MouldNumber, 1);
    ASSERT_EQ(testsupport::Copy(records[1].MouldNumber), 2);
    WriteFile("SKIFTEH.DAT", std::string(32, '\0'));
    args = {"FRATAV"};
  }
  // The parameters: every shot, to the target, with the columns (bytes 51..56).
  void WriteParameters(uint8_t target, const std::vector<uint8_t>& columns = {},
                       uint16_t mould = 0) {
    std::string p = servicetest::kAllShots;
    p[12] = char(mould & 0xFF);
    p[13] = char(mould >> 8);
    p[18] = char(target);
    for (std::size_t i = 0; i < columns.size(); ++i) p[51 + i] = char(columns[i]);
    WriteFile("TROVAL.DAT", p);
  }
  static std::string Format(const char* format, double value) {
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
  }
  static std::string Date(const cycle::ShotLogRecord& r, bool iso) {
    int d = 0, m = 0, y = 0;
    platform::kit::DateToDMY(r.RecordDate, d, m, y);
    char text[16];
    if (iso)
      std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    else
      std::snprintf(text, sizeof text, "%02d/%02d/%04d", d, m, y);
    return text;
  }
  static std::string Time(const cycle::ShotLogRecord& r) {
    int32_t t = r.RecordTime;
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", t / 3600, t / 60 % 60, t % 60);
    return text;
  }
  // A row of the default columns: date, time, mould, set and actual weight, actual time.
  static std::string DefaultRow(const cycle::ShotLogRecord& r) {
    char text[80];
    std::snprintf(text, sizeof text, "%s %10s %10u %10.3f %10.3f %10.2f", Date(r, false).c_str(),
                  Time(r).c_str(), unsigned(r.MouldNumber), double(r.Set.ShotWeight),
                  double(r.Actual.ShotWeight), double(r.Actual.ShotTime));
    return text;
  }

  std::string dayFile;
  std::vector<cycle::ShotLogRecord> records;
};

TEST_F(ServiceUnitsTest, TheMonitorShowsARowForEveryRecordTheFiltersPass) {
  struct Case {
    uint16_t mould;
    uint8_t shotClass;
  };
  // The cases are every shot, mould 2 alone, and shot class 1, which no logged shot is expected to
  // meet, so its table stays empty and its count is 0.
  for (Case c : {Case{0, 0}, Case{2, 0}, Case{0, 1}}) {
    WriteParameters(tools::kTargetMonitor, {}, c.mould);
    std::string p = ReadFile("TROVAL.DAT");
    p[15] = char(c.shotClass);
    WriteFile("TROVAL.DAT", p);
    ASSERT_EQ(RunService("s F9"), kWaiting);
    std::vector<std::string> expected;
    for (const auto& r : records)
      if ((c.mould == 0 || r.MouldNumber == c.mould) && c.shotClass == 0)
        expected.push_back(DefaultRow(r));
    EXPECT_EQ(RowText(2, 3, 65),
              "   Date       Time     Mould No    Set        Actual     Actual  ");
    for (std::size_t i = 0; i < expected.size(); ++i)
      EXPECT_EQ(RowText(6 + int(i), 3, 65), expected[i]) << c.mould << " row " << i;
    EXPECT_EQ(RowText(6 + int(expected.size()), 3, 65), std::string(65, ' ')) << c.mould;
    EXPECT_TRUE(
        ScreenContains("End of search: " + std::to_string(expected.size()) + " shots found"))
        << testsupport::ScreenDump();
  }
}

// A day file torn by a power cut (a piece of a record at its end): the box, and after Esc
// the search shows every whole record.
TEST_F(ServiceUnitsTest, ATornDayFileShowsTheBoxAndItsWholeRecords) {
  WriteFile("LOG/" + dayFile, ReadFile("LOG/" + dayFile) + std::string(183, '\x11'));
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("s F9"), kWaiting);
  EXPECT_TRUE(ScreenContains("Wrong version or errors on disk  Press ESC"));
  ASSERT_EQ(RunService("s F9 Esc"), kWaiting);
  EXPECT_TRUE(ScreenContains("End of search: " + std::to_string(records.size()) + " shots found"))
      << testsupport::ScreenDump();
}

// A full window of rows waits for a key: any key shows the next rows, Esc ends the search.
TEST_F(ServiceUnitsTest, TheMonitorWaitsAfterEachFullWindow) {
  // Whole copies of the day are appended until 20 records are reached: a day of 3 records takes 7
  // copies and gives 21. The total must exceed the 18 rows of one window but fit in two, since a
  // single key has to bring the end.
  std::string day = ReadFile("LOG/" + dayFile), many;
  while (many.size() < 20 * sizeof(cycle::ShotLogRecord)) many += day;
  WriteFile("LOG/" + dayFile, many);
  const int count = int(many.size() / sizeof(cycle::ShotLogRecord));
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("s F9"), kWaiting);
  // Row 23 holds the 18th and last record of the window. The file repeats the day, so index 17 is
  // taken modulo the day's length: with 3 records 17 % 3 = 2.
  EXPECT_EQ(RowText(6 + 17, 3, 65), DefaultRow(records[17 % records.size()]));
  EXPECT_TRUE(ScreenContains("Any key: more   Esc: stop"));
  ASSERT_EQ(RunService("s F9 x"), kWaiting);
  EXPECT_TRUE(ScreenContains("End of search: " + std::to_string(count) + " shots found"));
  ASSERT_EQ(RunService("s F9 Esc"), kWaiting);
  EXPECT_TRUE(ScreenContains("End of search: 18 shots found"));
  EXPECT_EQ(RunService("s F9 Esc x Esc Esc"), kEnded);
}

TEST_F(ServiceUnitsTest, TheSpreadsheetTargetsWriteOneCsvFileUnderTheNameGiven) {
  // Six columns, the most, ending with the last entry of the table (density 6).
  WriteParameters(tools::kTargetExcel, {1, 2, 3, 5, 40, 74});
  // A name with a point is refused (its box waits for Esc), and the question comes again.
  ASSERT_EQ(RunService("s F9 \"bad.nam\" Enter Esc \"shots_1\" Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains(std::to_string(records.size()) + " shots written to SHOTS_1.CSV"))
      << testsupport::ScreenDump();
  std::string expected =
      "\xEF\xBB\xBF"
      "1 Date,2 Time,3 Mould No,5 Mould name,40 Weight,74 Dens.6\r\n";
  for (const auto& r : records)
    expected += Date(r, true) + "," + Time(r) + "," + std::to_string(r.MouldNumber) + "," +
                std::string(r.MouldName.view()) + "," +
                Format("%.3f", double(r.Actual.ShotWeight)) + "," +
                Format("%.3f", double(r.Density[6])) + "\r\n";
  EXPECT_EQ(ReadFile("SHOTS_1.CSV"), expected);
  EXPECT_FALSE(FileExists("BAD.NAM"));
  EXPECT_EQ(RunService("s F9 \"shots_1\" Enter x Esc Esc"), kEnded);
}

// The mould name is the one text of a CSV line: quoted where a spreadsheet would split or
// trim it, its quotes doubled, and its characters in UTF-8.
TEST(ServiceCsvField, TheMouldNameIsQuotedWhereItMustBe) {
  struct Case {
    const char* name;
    const char* field;
  };
  const Case cases[] = {
      {"Door left", "Door left"},       {"", ""},
      {"Door, left", "\"Door, left\""}, {"6\" pipe", "\"6\"\" pipe\""},
      {" Gate", "\" Gate\""},           {"Gate ", "\"Gate \""},
      {"T\x81r", "T\xC3\xBCr"},
  };
  for (const Case& c : cases) {
    cycle::ShotLogRecord r{};
    r.MouldName = c.name;
    EXPECT_EQ(tools::ColumnValue(5, r), c.field) << c.name;
  }
}

TEST(ServiceCsvName, OneToEightLettersDigitsUnderscoresOrHyphens) {
  for (const char* good : {"a", "SHOTS_1", "day-1234", "12345678"})
    EXPECT_TRUE(tools::ValidCsvName(good)) << good;
  for (const char* bad : {"", "123456789", "a.csv", "a b", "..", "a\\b", "C:x"})
    EXPECT_FALSE(tools::ValidCsvName(bad)) << bad;
}

TEST_F(ServiceUnitsTest, ThePrinterGetsTheTableThroughTheCollectorsPrinterLines) {
  WriteParameters(tools::kTargetPrinter);
  ASSERT_EQ(RunService("s F9 Esc Esc"), kEnded) << testsupport::ScreenDump();
  const std::string indent(8, ' ');
  std::string expected =
      indent + "   Date       Time     Mould No    Set        Actual     Actual  \r\n" + indent +
      "                                  Weight      Weight    Shottime \r\n" + indent +
      "                                    Kg.        Kg.       Sec.    \r\n" + indent + "\r\n";
  for (const auto& r : records) expected += indent + DefaultRow(r) + "\r\n";
  expected += indent + "\x0C\r\n";
  EXPECT_EQ(Pc().printer->Printed(), expected);
  // A search that finds nothing prints nothing, and says so.
  WriteParameters(tools::kTargetPrinter, {}, 7);
  ASSERT_EQ(RunService("s F9"), kWaiting);
  EXPECT_TRUE(ScreenContains("No shots found"));
  EXPECT_EQ(Pc().printer->Printed(), "");
  // The name is cut to its column, so the columns after it stand in their places.
  WriteParameters(tools::kTargetPrinter, {5, 3});
  ASSERT_EQ(RunService("s F9 Esc Esc"), kEnded);
  const std::string printed = Pc().printer->Printed();
  for (const auto& r : records) {
    std::string name(r.MouldName.view());
    name.resize(10, ' ');
    char mould[16];
    std::snprintf(mould, sizeof mould, "%10u", unsigned(r.MouldNumber));
    EXPECT_NE(printed.find(indent + name + " " + mould + "\r\n"), std::string::npos) << printed;
  }
}

TEST_F(ServiceUnitsTest, TheProfilePrintOfARecordIsTheCollectorsByteForByte) {
  WriteParameters(tools::kTargetMonitor, {}, 2);
  ASSERT_EQ(RunService("p F9 Esc Esc"), kEnded) << testsupport::ScreenDump();
  // Taken before Restart, because the printer read afterwards is the one of the fresh PC.
  const std::string printed = Pc().printer->Printed();
  // The collector's own routine on a fresh PC after its start defaults, for the records of
  // mould 2.
  Restart({{"KEYS", ""}});
  Pc().printer->Open();
  services::InitDefaults();
  services::ReadConfigFile();
  for (const auto& r : records)
    if (r.MouldNumber == 2) {
      ASSERT_TRUE(cycle::PrintProfileRecord(r));
    }
  EXPECT_EQ(printed, Pc().printer->Printed());
  // Two empty prints would also be equal, so the text is searched for a line of the mould.
  EXPECT_NE(printed.find("Mould    2"), std::string::npos) << printed;
  // The search's own target is kept.
  EXPECT_EQ(uint8_t(ReadFile("TROVAL.DAT")[18]), tools::kTargetMonitor);
}

// F1 in each of the five pick lists shows the topic the help hook gives its item routine.
TEST_F(ServiceUnitsTest, EachPickListHasItsOwnHelpTopic) {
  WriteParameters(tools::kTargetMonitor);
  struct Case {
    const char* keys;
    const char* list;
    const char* topic;
  };
  const Case cases[] = {
      {"s Down*4 F2", "Dashboard left", "The moulds that have a name"},  // 120
      {"s Down*8 F2", "Dashboard left", "into the Mould name field"},    // 122
      {"s F4", "Error texts", "line n holds the text of"},               // 72
      {"s F5", "Good shots", "(FORBRUG.DAT). The counter"},              // 67
      {"p Down*4 F2", "Dashboard left", "field of the profile print"},   // 61
  };
  for (const Case& c : cases) {
    ASSERT_EQ(RunService(c.keys), kWaiting) << c.keys;
    EXPECT_TRUE(ScreenContains(c.list)) << c.keys << "\n" << testsupport::ScreenDump();
    ASSERT_EQ(RunService(std::string(c.keys) + " F1"), kWaiting) << c.keys;
    EXPECT_TRUE(ScreenContains(c.topic)) << c.keys << "\n" << testsupport::ScreenDump();
  }
}

// Enter in the lists of the mould fields takes the mould picked; F3 switches columns.
TEST_F(ServiceUnitsTest, TheListsFillTheirFieldsAndTheColumnsAreKept) {
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("s Down*4 F2 Down Enter Down*4 F2 Enter F3 Down*3 Enter Enter Esc Esc Esc"),
            kEnded)
      << testsupport::ScreenDump();
  const std::string p = ReadFile("TROVAL.DAT");
  EXPECT_EQ(uint8_t(p[12]), 2);  // the second named mould
  EXPECT_EQ(p.substr(19, 15),
            "\x0E"
            "Dashboard left");
  // Column 4 switched on, and on again switched off: none chosen.
  EXPECT_EQ(p.substr(51, 6), std::string(6, '\0'));
  ASSERT_EQ(RunService("s F3 Down*4 Enter Down Enter Esc Esc Esc"), kEnded);
  EXPECT_EQ(ReadFile("TROVAL.DAT").substr(51, 6), std::string("\x05\x06\0\0\0\0", 6));
  // Columns 1 to 7 switched on: six are taken, the seventh is not.
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("s F3 Enter Down Enter Down Enter Down Enter Down Enter Down Enter Down "
                       "Enter Esc Esc Esc"),
            kEnded);
  EXPECT_EQ(ReadFile("TROVAL.DAT").substr(51, 6), "\x01\x02\x03\x04\x05\x06");
  // The output target steps back from the first, the monitor, to the last.
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("s Down*9 -"), kWaiting);
  EXPECT_TRUE(ScreenContains("Quatro fil"));
  ASSERT_EQ(RunService("s Down*9 - Up Esc Esc"), kEnded);
  EXPECT_EQ(uint8_t(ReadFile("TROVAL.DAT")[18]), tools::kTargetQuatro);
}

// Two day files, the older one first in the directory: each copy is whole and keeps the time
// of its day file; what the drive holds by name and size is not copied again.
TEST_F(ServiceUnitsTest, TheBackupCopiesEachDayFileOnceAndStopsOnAFullDrive) {
  const fs::path floppy = workDir().parent_path() / (workDir().filename().string() + "_A");
  fs::create_directories(floppy);
  extraSettings_["DRIVE_A"] = floppy.string();
  const std::string older = "19950101.LO5";
  WriteFile("LOG/" + older, ReadFile("LOG/" + dayFile).substr(0, sizeof(cycle::ShotLogRecord)));
  const fs::file_time_type stamp = std::chrono::file_clock::from_sys(
      std::chrono::sys_seconds{std::chrono::sys_days{std::chrono::year{2026} / 3 / 2}} +
      std::chrono::seconds{36000});
  for (const std::string& name : {older, dayFile})
    fs::last_write_time(workDir() / "LOG" / name, stamp);
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("l Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains("2 day files copied to A:\\LOG")) << testsupport::ScreenDump();
  for (const std::string& name : {older, dayFile}) {
    EXPECT_EQ(ReadFile("LOG/" + name), ReadFile((floppy / "LOG" / name).string())) << name;
    EXPECT_TRUE(fs::last_write_time(floppy / "LOG" / name) == stamp) << name;
  }
  // Again: the files of those names and sizes are there.
  ASSERT_EQ(RunService("l a Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains("0 day files copied to A:\\LOG"));
  EXPECT_TRUE(ScreenContains("2 were there already"));
  // The day file has grown by a shot since: it is copied again.
  const std::string grown = ReadFile("LOG/" + dayFile) +
                            ReadFile("LOG/" + dayFile).substr(0, sizeof(cycle::ShotLogRecord));
  WriteFile("LOG/" + dayFile, grown);
  ASSERT_EQ(RunService("l Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains("1 day files copied to A:\\LOG"));
  EXPECT_TRUE(ScreenContains("1 were there already"));
  EXPECT_EQ(ReadFile((floppy / "LOG" / dayFile).string()), grown);
  // A drive with one byte less than the file: nothing copied, and said; with the file's size
  // to the byte, it is copied.
  const auto size = int64_t(grown.size());
  fs::remove(floppy / "LOG" / dayFile);
  ASSERT_EQ(RunService("l Enter", [size] { platform::dos::SetDiskFreeOverride(1, size - 1); }),
            kWaiting);
  EXPECT_TRUE(ScreenContains("0 day files copied to A:\\LOG"));
  EXPECT_TRUE(ScreenContains("The drive is full"));
  EXPECT_FALSE(fs::exists(floppy / "LOG" / dayFile));
  ASSERT_EQ(RunService("l Enter", [size] { platform::dos::SetDiskFreeOverride(1, size); }),
            kWaiting);
  EXPECT_TRUE(ScreenContains("1 day files copied to A:\\LOG"));
  EXPECT_EQ(ReadFile((floppy / "LOG" / dayFile).string()), grown);
  // An older, shorter copy stays until the new one is whole beside it: the room it takes is
  // no room for the new copy, so the drive is full and the old copy is kept.
  const std::string shorter = grown.substr(0, sizeof(cycle::ShotLogRecord));
  WriteFile((floppy / "LOG" / dayFile).string(), shorter);
  ASSERT_EQ(RunService("l Enter",
                       [size, &shorter] {
                         platform::dos::SetDiskFreeOverride(1, size - int64_t(shorter.size()));
                       }),
            kWaiting);
  EXPECT_TRUE(ScreenContains("0 day files copied to A:\\LOG")) << testsupport::ScreenDump();
  EXPECT_TRUE(ScreenContains("The drive is full"));
  EXPECT_EQ(ReadFile((floppy / "LOG" / dayFile).string()), shorter);
  // A drive that is not there.
  ASSERT_EQ(RunService("l b Enter"), kWaiting);
  EXPECT_TRUE(ScreenContains("Drive not available: B:")) << testsupport::ScreenDump();
  EXPECT_EQ(RunService("l b Enter Esc Esc"), kEnded);
  fs::remove_all(floppy);
}

TEST_F(ServiceUnitsTest, TheDiskStatusCountsTheDayFilesAndTheControlLog) {
  WriteParameters(tools::kTargetMonitor);
  ASSERT_EQ(RunService("d"), kWaiting);
  int64_t total = 0;
  for (const auto& e : fs::directory_iterator(workDir() / "LOG")) total += int64_t(e.file_size());
  EXPECT_TRUE(
      ScreenContains("Day files (LOG)             : 1, " + std::to_string(total) + " bytes"))
      << testsupport::ScreenDump();
  // A name that begins 19950102 is cut into 02, 01 and 1995 and shown as 02/01-1995. With one day
  // file the first and the last day are the same.
  const std::string day =
      dayFile.substr(6, 2) + "/" + dayFile.substr(4, 2) + "-" + dayFile.substr(0, 4);
  EXPECT_TRUE(ScreenContains("First day, last day         : " + day + ", " + day));
  EXPECT_TRUE(ScreenContains("100 of 21672 bytes: no"));
  EXPECT_TRUE(ScreenContains("C:  size"));
  EXPECT_TRUE(ScreenContains("D:  size"));
  EXPECT_FALSE(ScreenContains("A:  size"));
}

}  // namespace
