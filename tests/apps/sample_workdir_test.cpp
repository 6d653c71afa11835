// The simulated plant's working directory: wanted only when "Config.dat" is missing and the
// setting allows it; once written, the configuration load reads every file without a wait.
#include "apps/sample_workdir.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/config_load.h"
#include "cycle/position_table.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/log_files.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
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

TEST_F(SampleWorkDirTest, TheLoadReadsEveryFileWithoutAWait) {
  apps::FillSampleWorkDir();
  EXPECT_FALSE(apps::SampleWorkDirWanted());
  Restart();
  // A missing file would wait for Enter, and the empty key script would end the test here.
  cycle::LoadConfiguration();
  EXPECT_FALSE(testsupport::ScreenContains("ikke laest"));

  // "Config.dat" as the layout gives it: the title at 132, PLC absent at 197, status line
  // at 208, PLC on COM1 at 287.
  const std::string config = ReadFile("CONFIG.DAT");
  ASSERT_EQ(config.size(), 384u);
  EXPECT_EQ(config.substr(133, static_cast<uint8_t>(config[132])),
            "Dosing machine 1 - simulated plant");
  EXPECT_EQ(config[197], 0);
  EXPECT_EQ(config[208], 1);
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

}  // namespace
