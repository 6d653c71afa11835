// The day log, the control log and the screen files: what each append and write leaves in
// the folders (records, files erased by the trimming rules), the start-up scans, and the
// error box of a file that cannot be written.
#include "services/log_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "cycle/control_log_sampling.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/load_units.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "tests/services/record_files_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace services;
namespace dos = platform::dos;
using cycle::ShotRecords;

constexpr std::size_t kRecord = 559;

class LogFilesTest : public testsupport::RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    std::filesystem::create_directory(workDir() / "LOG");
    std::filesystem::create_directory(workDir() / "CTRLLOG");
    // Mould 7 with separate parts, mould 8 without.
    FormDataFile page{};
    page.Moulds[7].SeparateParts = 1;
    WriteFile("Formda0.dat", std::string(reinterpret_cast<const char*>(&page), sizeof page));
    InitMouldPages(MouldPages);
  }

  // The records of a cycle of the given shots on the date, each marked in its status byte
  // with its shot number so the file shows which buffer went where.
  void Cycle(uint16_t mould, uint8_t shots, platform::kit::DayNumber date) {
    for (int shot = 1; shot <= 4; ++shot) {
      ShotRecords[shot].RecordDate = date;
      ShotRecords[shot].StatusByte = static_cast<uint8_t>(shot);
    }
    cycle::CurrentMould = mould;
    cycle::CurrentShot = shots;
  }
  static platform::kit::DayNumber Day(int d) { return platform::kit::DMYtoDate(d, 3, 2026); }
  static std::string DayFile(int d) {
    return "LOG/202603" + std::string(d < 10 ? "0" : "") + std::to_string(d) + ".LO5";
  }
  // Status bytes of the records in a day file, in order.
  std::string ShotsIn(const std::string& file) {
    const std::string bytes = ReadFile(file);
    std::string shots;
    for (std::size_t at = 518; at < bytes.size(); at += kRecord)
      shots += static_cast<char>('0' + bytes[at]);
    return shots;
  }
  int FilesIn(const char* folder) {
    int n = 0;
    for (auto& e : std::filesystem::directory_iterator(workDir() / folder))
      n += e.is_regular_file();
    return n;
  }
  void MakeDayFiles(int first, int count) {
    for (int i = 0; i < count; ++i)
      WriteFile("LOG/2025" + std::to_string(1001 + first + i) + ".LO5", std::string(kRecord, 'x'));
  }
  void MakeControlLogs(int first, int last) {
    for (int n = first; n <= last; ++n)
      WriteFile("CTRLLOG/" + std::to_string(n) + ".CTL", std::string(21672, '\0'));
  }
  void ControlLogCycle(uint16_t samples) {
    ConfigRecord.ControlLogOn = 1;
    cycle::TakeControlLogBuffer();
    cycle::ControlLogIndex = samples;
    cycle::ControlLogSampled = 1;
  }
};

struct AppendCase {
  const char* name;
  uint16_t mould;
  uint8_t shots;
  const char* records;  // shot numbers of the records appended, 4 = the total
};

class AppendShotLogTest : public LogFilesTest, public ::testing::WithParamInterface<AppendCase> {};

TEST_P(AppendShotLogTest, AppendsTheShotsAndTheTotalOfTheCycle) {
  const AppendCase& c = GetParam();
  Cycle(c.mould, c.shots, Day(2));
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), c.records);
  EXPECT_EQ(ReadFile(DayFile(2)).size(), kRecord * std::string(c.records).size());
  EXPECT_EQ(DayLogCount, 1);
  EXPECT_EQ(LastDayLogName, "LOG\\20260302.LO5");
}

INSTANTIATE_TEST_SUITE_P(Cycles, AppendShotLogTest,
                         ::testing::Values(AppendCase{"OneShot", 8, 1, "1"},
                                           AppendCase{"ThreeShots", 8, 3, "1234"},
                                           AppendCase{"TwoShots", 8, 2, "124"},
                                           AppendCase{"ThreeShotsSeparateParts", 7, 3, "123"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LogFilesTest, CyclesOfADayAppendToItsFileAlsoAfterARestartOrAClockSetBack) {
  Cycle(8, 1, Day(2));
  AppendShotLog();
  Cycle(8, 2, Day(2));
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "1124");

  // A restart on the same day finds the file and goes on appending to it.
  Restart();
  InitMouldPages(MouldPages);
  ScanDayLogs();
  EXPECT_EQ(DayLogCount, 1);
  EXPECT_EQ(LastDayLogName, "LOG\\20260302.LO5");
  Cycle(8, 1, Day(2));
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "11241");

  // The next day, then the clock set back: the day file that is there is not cut.
  Cycle(8, 1, Day(3));
  AppendShotLog();
  Cycle(8, 1, Day(2));
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "112411");
  EXPECT_EQ(ShotsIn(DayFile(3)), "1");
  EXPECT_EQ(DayLogCount, 2);
  EXPECT_EQ(LastDayLogName, "LOG\\20260302.LO5");
}

TEST_F(LogFilesTest, ACycleOverMidnightGoesIntoTheFileOfItsFirstShot) {
  Cycle(8, 3, Day(2));
  ShotRecords[3].RecordDate = Day(3);
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "1234");
  EXPECT_FALSE(FileExists(DayFile(3)));
}

TEST_F(LogFilesTest, SixtyDayFilesAreTrimmedToFiftyNineOrSixty) {
  MakeDayFiles(0, 60);  // 20251001 .. 20251060
  ScanDayLogs();
  ASSERT_EQ(DayLogCount, 60);
  Pc().speaker->ClearLog();
  // The first append of a new day erases the oldest name and makes the new file.
  Cycle(8, 1, Day(2));
  AppendShotLog();
  EXPECT_FALSE(FileExists("LOG/20251001.LO5"));
  EXPECT_EQ(FilesIn("LOG"), 60);
  EXPECT_EQ(DayLogCount, 60);
  const auto tones = Pc().speaker->Tones();
  ASSERT_EQ(tones.size(), 2u);
  EXPECT_EQ(tones[0].frequency, 1000);
  EXPECT_EQ(tones[1].frequency, 3000);
  // The next erases one more; later appends of the day erase nothing.
  AppendShotLog();
  EXPECT_FALSE(FileExists("LOG/20251002.LO5"));
  EXPECT_EQ(DayLogCount, 59);
  AppendShotLog();
  EXPECT_EQ(FilesIn("LOG"), 59);
  EXPECT_EQ(ShotsIn(DayFile(2)), "111");
}

TEST_F(LogFilesTest, ANearlyFullDiskErasesTheOldestOtherFileOnly) {
  MakeDayFiles(0, 2);
  WriteFile("LOG/99999999.LO5", std::string(kRecord, 'x'));  // never taken as the oldest
  ScanDayLogs();
  Cycle(8, 1, Day(2));
  dos::SetDiskFreeOverride(0, 4095);
  AppendShotLog();
  EXPECT_FALSE(FileExists("LOG/20251001.LO5"));
  EXPECT_TRUE(FileExists("LOG/20251002.LO5"));
  EXPECT_TRUE(FileExists("LOG/99999999.LO5"));
  EXPECT_EQ(DayLogCount, 3);

  // With the day's own file the only one left, nothing is erased and the day goes on.
  std::filesystem::remove(workDir() / "LOG/20251002.LO5");
  std::filesystem::remove(workDir() / "LOG/99999999.LO5");
  ScanDayLogs();
  dos::SetDiskFreeOverride(0, 4000);
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "11");
  EXPECT_EQ(DayLogCount, 1);
}

// With room for one and a half records, the first cycle's record goes in and the second's
// does not: its piece is cut back and the box names the file. A file whose end was torn
// (two records and a piece) is appended after its last whole record.
TEST_F(LogFilesTest, ADayAppendThatDoesNotFitLeavesWholeRecordsOnly) {
  Cycle(8, 1, Day(2));
  dos::SetDiskFreeOverride(0, kRecord + kRecord / 2);
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(2)), "1");
  PushKeys({platform::kit::kKeyEsc});
  AppendShotLog();
  EXPECT_FALSE(KeysLeft());
  EXPECT_TRUE(testsupport::ScreenContains("Error writing LOG\\20260302.LO5"));
  EXPECT_EQ(ReadFile(DayFile(2)).size(), kRecord);
  EXPECT_EQ(dos::DiskFree(0), int32_t(kRecord / 2));

  dos::SetDiskFreeOverride(0, -1);
  WriteFile(DayFile(3), ReadFile(DayFile(2)) + ReadFile(DayFile(2)) + std::string(183, 'p'));
  Cycle(8, 2, Day(3));
  AppendShotLog();
  EXPECT_EQ(ShotsIn(DayFile(3)), "11124");
  EXPECT_EQ(ReadFile(DayFile(3)).size(), 5 * kRecord);
}

// A disk that fills up with control logs present: every cycle's day records are stored;
// the control log gives its room up, file by file, and a cycle without room for its
// control-log file shows the box of that file and writes none. On a disk that gives files
// whole clusters of 4096 bytes, the room is counted in them.
TEST_F(LogFilesTest, OnAFullDiskTheDayLogComesBeforeTheControlLog) {
  for (int32_t cluster : {1, 4096}) {
    SCOPED_TRACE(cluster);
    std::filesystem::remove_all(workDir() / "LOG");
    std::filesystem::remove_all(workDir() / "CTRLLOG");
    std::filesystem::create_directory(workDir() / "LOG");
    std::filesystem::create_directory(workDir() / "CTRLLOG");
    MakeControlLogs(1, 100);
    cycle::ControlLogLoad();
    ScanDayLogs();
    ConfigRecord.DayLogOn = 1;
    cycle::CycleEngaged = 1;
    cycle::LastBuiltShot = 3;
    dos::SetDiskFreeOverride(0, 21000, cluster);
    int boxes = 0;
    constexpr int kCycles = 40;
    for (int i = 0; i < kCycles; ++i) {
      PushKeys({platform::kit::kKeyEsc});
      Cycle(8, 3, Day(2));
      ControlLogCycle(9);
      WriteControlLog();
      AppendShotLog();
      if (!KeysLeft()) ++boxes;
      Pc().keyboard->Clear();
    }
    EXPECT_EQ(ReadFile(DayFile(2)).size(), kCycles * 4 * kRecord);
    EXPECT_GE(boxes, 3);
    EXPECT_EQ(FilesIn("CTRLLOG"), 100 - boxes);
    for (auto& e : std::filesystem::directory_iterator(workDir() / "CTRLLOG"))
      EXPECT_EQ(e.file_size(), 21672u) << e.path();
  }
}

TEST_F(LogFilesTest, ADayFileThatCannotBeWrittenIsReportedAndTheCycleGoesOn) {
  std::filesystem::remove(workDir() / "LOG");
  Cycle(8, 1, Day(2));
  EXPECT_THROW(AppendShotLog(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Error writing LOG\\20260302.LO5"));

  PushKeys({platform::kit::kKeyEsc});
  AppendShotLog();
  EXPECT_FALSE(KeysLeft());
  EXPECT_EQ(DayLogCount, 0);
}

TEST_F(LogFilesTest, ControlLogLoadFindsTheNumbersOfTheFiles) {
  cycle::ControlLogLoad();
  EXPECT_EQ(ControlLogFirst, 1);
  EXPECT_EQ(ControlLogLast, 0);
  MakeControlLogs(7, 9);
  WriteFile("CTRLLOG/NOTES.CTL", "x");  // not a numbered file
  WriteFile("CTRLLOG/120.CTL", "");
  cycle::ControlLogLoad();
  EXPECT_EQ(ControlLogFirst, 7);
  EXPECT_EQ(ControlLogLast, 120);
}

TEST_F(LogFilesTest, HundredControlLogFilesStayHundred) {
  MakeControlLogs(1, 100);
  cycle::ControlLogLoad();
  ControlLogCycle(37);
  WriteControlLog();
  const std::string written = ReadFile("CTRLLOG/101.CTL");
  ASSERT_EQ(written.size(), 21672u);
  EXPECT_EQ(written.substr(68, 4), std::string("\x25\0\0\0", 4));  // 37 samples
  EXPECT_FALSE(FileExists("CTRLLOG/1.CTL"));
  EXPECT_EQ(FilesIn("CTRLLOG"), 100);
  EXPECT_EQ(ControlLogFirst, 2);
  EXPECT_EQ(ControlLogLast, 101);

  // One byte short of the space: the lowest goes first, and then nothing more.
  dos::SetDiskFreeOverride(0, kControlLogSpaceNeeded - 1);
  ControlLogCycle(1);
  WriteControlLog();
  EXPECT_FALSE(FileExists("CTRLLOG/2.CTL"));
  EXPECT_TRUE(FileExists("CTRLLOG/3.CTL"));
  EXPECT_TRUE(FileExists("CTRLLOG/102.CTL"));
  EXPECT_EQ(FilesIn("CTRLLOG"), 100);
  EXPECT_EQ(ControlLogFirst, 3);
}

TEST_F(LogFilesTest, ControlLogIsWrittenOnlyWhenOnAndSampledSinceTheLastWrite) {
  ControlLogCycle(5);
  ConfigRecord.ControlLogOn = 0;
  WriteControlLog();
  EXPECT_EQ(FilesIn("CTRLLOG"), 0);
  EXPECT_EQ(ControlLogLast, 0);

  ConfigRecord.ControlLogOn = 1;
  WriteControlLog();
  EXPECT_TRUE(FileExists("CTRLLOG/1.CTL"));
  // A cycle given up before its first sample writes nothing.
  WriteControlLog();
  EXPECT_EQ(FilesIn("CTRLLOG"), 1);
  EXPECT_EQ(ControlLogLast, 1);
}

TEST_F(LogFilesTest, AScreenFileHoldsTheScreenAndBringsItBack) {
  platform::Screen& screen = *Pc().screen;
  for (int i = 0; i < 4000; ++i) screen.video[i] = static_cast<uint8_t>(i * 7);
  SaveScreenToFile("D:2.SCR");
  const std::string saved = ReadFile("D/2.SCR");
  ASSERT_EQ(saved.size(), 4000u);
  EXPECT_EQ(static_cast<uint8_t>(saved[161]),
            static_cast<uint8_t>(161 * 7));  // row 2, column 1 attribute

  screen.video.fill(0);
  EXPECT_TRUE(LoadScreenFromFile("D:2.SCR"));
  EXPECT_EQ(std::string(screen.video.begin(), screen.video.end()), saved);
  EXPECT_FALSE(LoadScreenFromFile("D:3.SCR"));
  WriteFile("D/3.SCR", std::string(3999, 'x'));
  EXPECT_FALSE(LoadScreenFromFile("D:3.SCR"));
  EXPECT_EQ(std::string(screen.video.begin(), screen.video.end()), saved);
}

}  // namespace
