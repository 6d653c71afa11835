// The shot record saved after each shot: built into the buffer of its shot, with the screen
// saved for printing in print mode "After closing MK".
#include "cycle/cycle_end.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace cycle;

class SaveShotRecordTest : public testsupport::RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    WriteFile("Formda0.dat", Zeros(39000));
    services::InitMouldPages(services::MouldPages);
    CurrentMould = 9;
    CurrentHead = 1;
  }
};

TEST_F(SaveShotRecordTest, BuildsTheShotsRecordAndSavesTheScreenInPrintMode2) {
  Pc().screen->video[0] = 'S';
  CurrentShot = 2;
  SaveShotRecord();
  EXPECT_EQ(testsupport::Copy(ShotRecords[2].MouldNumber), 9);
  EXPECT_EQ(testsupport::Copy(ShotRecords[1].MouldNumber), 0);
  EXPECT_FALSE(FileExists("D/2.SCR"));

  services::SystemRecord.PrintMode = services::kPrintAfterClosing;
  CurrentShot = 3;
  SaveShotRecord();
  EXPECT_EQ(testsupport::Copy(ShotRecords[3].MouldNumber), 9);
  const std::string saved = ReadFile("D/3.SCR");
  ASSERT_EQ(saved.size(), 4000u);
  EXPECT_EQ(saved[0], 'S');

  CurrentShot = 4;
  SaveShotRecord();
  EXPECT_EQ(testsupport::Copy(ShotRecords[4].MouldNumber), 0);
  EXPECT_FALSE(FileExists("D/4.SCR"));
}

}  // namespace
