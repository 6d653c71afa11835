// The simulated plant's working directory: wanted only when "Config.dat" is missing and the
// setting allows it; once written, the configuration load reads every file without a wait.
#include "apps/sample_workdir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "cycle/config_load.h"
#include "cycle/error_buffer_unit.h"
#include "cycle/position_table.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/log_files.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

class SampleWorkDirTest : public testsupport::PcTest {};

TEST_F(SampleWorkDirTest, WantedOnlyWithoutConfigurationAndWhenNotSwitchedOff) {
  EXPECT_TRUE(apps::SampleWorkDirWanted());
  Restart({{"SAMPLE_DATA", "0"}});
  EXPECT_FALSE(apps::SampleWorkDirWanted());
  Restart();
  WriteFile("config.dat", std::string(384, '\0'));  // any letter case
  EXPECT_FALSE(apps::SampleWorkDirWanted());
}

// Any one of the collector's data files makes the directory a plant's, whatever else is
// missing; files of other programs and empty folders do not.
TEST_F(SampleWorkDirTest, NotWantedWhereAnyDataFileOfTheCollectorLies) {
  for (const char* file :
       {"Bruger.dat",    "FormDa7.dat",  "FORMDA19.DAT", "Forvalg.dat",  "Forbrug.dat",
        "Toleranc.dat",  "System.dat",   "Servo.dat",    "PLCELAST.DAT", "IULog.dat",
        "PlcBConf.dat",  "PlcBoer.dat",  "DbInds.dat",   "CtrlLP.dat",   "StregK.dat",
        "SideConf.dat",  "FlerPlas.dat", "FILTER.DAT",   "ErrText.dat",  "LOG/20260302.LO5",
        "CTRLLOG/17.CTL"}) {
    SCOPED_TRACE(file);
    std::filesystem::remove_all(workDir());
    std::filesystem::create_directories(workDir() / "LOG");
    std::filesystem::create_directories(workDir() / "CTRLLOG");
    WriteFile("EVENTLOG.DAT", "the journal is no data file");
    Restart();
    EXPECT_TRUE(apps::SampleWorkDirWanted());
    WriteFile(file, "x");
    EXPECT_FALSE(apps::SampleWorkDirWanted());
  }
}

// The editor's notes are no data of the collector, so a folder may hold them before the
// sample is written: the operator's text stays, the missing notes are made.
TEST_F(SampleWorkDirTest, KeepsTheOperatorsOwnNotes) {
  WriteFile("TEXTF10.TXT", "shift notes\r\n");
  ASSERT_TRUE(apps::SampleWorkDirWanted());
  apps::FillSampleWorkDir();
  EXPECT_EQ(ReadFile("TEXTF10.TXT"), "shift notes\r\n");
  EXPECT_NE(ReadFile("TEXTF7.TXT").find("F7"), std::string::npos);
}

// The viewer's and the service program's files, so that both start without a wait: the
// shifts 06-14, 14-22 and 22-06 (the fourth empty), the criteria as Alt+D sets them, the
// service parameters as a first start writes them (all zero); the operator's own file stays.
TEST_F(SampleWorkDirTest, TheViewersFilesHoldPlainDefaultsAndTheOperatorsOwnStays) {
  apps::FillSampleWorkDir();
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), std::string("\x60\x54\x00\x00\xE0\xC4\x00\x00"   // 06:00-14:00
                                                 "\xE0\xC4\x00\x00\x60\x35\x01\x00"   // 14:00-22:00
                                                 "\x60\x35\x01\x00\x60\x54\x00\x00",  // 22:00-06:00
                                                 24) +
                                         std::string(8, '\0'));
  const uint16_t today = platform::kit::Today();
  std::string criteria(59, '\0');
  criteria[10] = static_cast<char>(today & 0xFF);  // to date: today
  criteria[11] = static_cast<char>(today >> 8);
  criteria[19] = 1;  // mould name "*"
  criteria[20] = '*';
  criteria.replace(45, 6, std::string("\x84\x00\x00\x00\x00\x20", 6));  // deviation 10 %
  EXPECT_EQ(ReadFile("NORMALP.DAT"), criteria);
  EXPECT_EQ(ReadFile("TROVAL.DAT"), std::string(59, '\0'));
  WriteFile("SKIFTEH.DAT", std::string(32, '\x11'));
  apps::FillSampleWorkDir();
  EXPECT_EQ(ReadFile("SKIFTEH.DAT"), std::string(32, '\x11'));
}

// A disk too small for the sample: the write that fails is named, what was written is gone
// again (the operator's note stays), and the program ends with 255; the next start with room
// gets the whole sample.
TEST_F(SampleWorkDirTest, ADiskTooSmallGetsNoHalfSampleAndTheReason) {
  WriteFile("TEXTF10.TXT", "shift notes\r\n");
  const auto entries = [this] {
    return std::distance(std::filesystem::directory_iterator(workDir()),
                         std::filesystem::directory_iterator());
  };
  const auto before = entries();
  const struct {
    int64_t room;
    const char* line;
  } cases[] = {{0, "Sample data not written: CONFIG.DAT: the disk is full"},
               {300'000, "Sample data not written: FORMDA7.DAT: the disk is full"},
               {790'000, "Sample data not written: FORBRUG.DAT: the disk is full"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.room);
    Restart();
    platform::dos::SetDiskFreeOverride(3, c.room);
    EXPECT_EQ(RunUntilHalt(apps::FillSampleWorkDir), 255);
    EXPECT_EQ(testsupport::RowText(1, 1, int(std::string(c.line).size())), c.line);
    EXPECT_EQ(entries(), before);
    EXPECT_TRUE(apps::SampleWorkDirWanted());
  }
  Restart();
  apps::FillSampleWorkDir();
  EXPECT_FALSE(apps::SampleWorkDirWanted());
  EXPECT_EQ(ReadFile("FORMDA19.DAT").size(), 39000u);
  EXPECT_EQ(ReadFile("TEXTF10.TXT"), "shift notes\r\n");
}

TEST_F(SampleWorkDirTest, TheLoadReadsEveryFileWithoutAWait) {
  apps::FillSampleWorkDir();
  EXPECT_FALSE(apps::SampleWorkDirWanted());
  Restart();
  // A missing file would wait for Enter, and the empty key script would end the test here.
  cycle::LoadConfiguration();
  EXPECT_FALSE(testsupport::ScreenContains("ikke laest"));

  // "Config.dat" as the layout gives it: the title at 132, PLC present at 197, status line
  // at 208, 3964R at 210, send, position and name blocks at 272..274, PLC on COM1 at 287.
  const std::string config = ReadFile("CONFIG.DAT");
  ASSERT_EQ(config.size(), 384u);
  EXPECT_EQ(config.substr(133, static_cast<uint8_t>(config[132])),
            "Dosing machine 1 - simulated plant");
  EXPECT_EQ(config[197], 1);
  EXPECT_EQ(config[208], 1);
  EXPECT_EQ(config[210], 0);
  EXPECT_EQ(config.substr(272, 3), "\x0A\x0B\x0C");
  EXPECT_EQ(config[287], 1);
  // Day log (201) and control log (209) on, their folders made and empty: the first cycle
  // writes control-log file 1.
  EXPECT_EQ(config[201], 1);
  EXPECT_EQ(config[209], 1);
  EXPECT_TRUE(std::filesystem::is_directory(workDir() / "LOG"));
  EXPECT_TRUE(std::filesystem::is_directory(workDir() / "CTRLLOG"));
  EXPECT_EQ(services::ControlLogFirst, 1);
  EXPECT_EQ(services::ControlLogLast, 0);
  EXPECT_EQ(ReadFile("FORMDA19.DAT").size(), 39000u);

  // The moulds stand at their own positions; the sample moulds have preset counters.
  for (uint16_t m = 1; m <= 4; ++m) EXPECT_EQ(cycle::PositionTable[m], m);
  EXPECT_EQ(cycle::PositionTable[5], 0);
  EXPECT_EQ(services::PresetCounters[1], 2500);
  EXPECT_EQ(services::PresetCounters[5], services::kNoPresetLimit);
  const services::MouldRecord& mould4 = services::MouldRecordOf(4, 0, services::MouldPages);
  EXPECT_EQ(mould4.MouldName.str(), "Armrest two-shot");
  EXPECT_EQ(mould4.Shot2.SetFlow[4], platform::Real6(100));
}

TEST_F(SampleWorkDirTest, ErrorTextsNameEveryCodeInTheProgramsLanguage) {
  // Every alarm and warning code the collector raises, and the PLC bits the plant uses.
  std::vector<uint16_t> codes;
  for (uint16_t c = 1; c <= 61; ++c)
    if (c != 46 && c != 51 && (c < 53 || c > 56)) codes.push_back(c);
  for (uint16_t n = 1; n <= 16; ++n) {
    codes.push_back(static_cast<uint16_t>(1000 + n));
    codes.push_back(static_cast<uint16_t>(2000 + n));
  }
  struct Case {
    services::Variant variant;
    uint16_t code;
    std::string text;
  };
  const Case cases[] = {
      {services::Variant::English, 3, "Flow of component 2 above its high limit"},
      {services::Variant::English, 24, "Temperature of component 6 below its low limit"},
      {services::Variant::English, 49, "The position received has no mould"},
      {services::Variant::English, 1007, "PLC fault 7"},
      {services::Variant::Spanish, 31, "Presion componente 4 sobre limite alto"},
      {services::Variant::Spanish, 2016, "Mensaje PLC 16"},
  };
  for (const Case& c : cases) {
    services::ProgramVariant = c.variant;
    apps::FillSampleWorkDir();
    const std::string file = ReadFile("ERRTEXT.DAT");
    // CR LF lines; the first is a comment, skipped by the readers.
    EXPECT_EQ(file.substr(0, 1), " ");
    EXPECT_NE(file.find("\r\n"), std::string::npos);
    std::string text;
    for (uint16_t code : codes) EXPECT_TRUE(cycle::FindErrorText(code, text)) << code;
    EXPECT_FALSE(cycle::FindErrorText(46, text));
    ASSERT_TRUE(cycle::FindErrorText(c.code, text));
    EXPECT_EQ(text, c.text);
  }
  services::ProgramVariant = services::Variant::English;
}

}  // namespace
