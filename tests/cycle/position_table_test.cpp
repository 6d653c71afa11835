// The position table from hand-made mould files and from the multi-position table, shot
// counting with preset counters, and the drive test.
#include "cycle/position_table.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/cycle_variables.h"
#include "platform/dos/dos.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/preset_counters.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

class PositionTableTest : public testsupport::PcTest {
 protected:
  // Twenty mould files of zeros with the given (mould, position) pairs at offset 379 of the
  // mould's 390-byte record.
  void WriteMouldFiles(std::initializer_list<std::pair<int, int>> positions) {
    std::string files[20];
    for (std::string& f : files) f = std::string(39000, '\0');
    for (auto [mould, position] : positions) {
      std::string& f = files[mould / 100];
      std::size_t at = 390 * (mould % 100) + 379;
      f[at] = static_cast<char>(position & 0xFF);
      f[at + 1] = static_cast<char>(position >> 8);
    }
    for (int n = 0; n < 20; ++n) WriteFile("Formda" + std::to_string(n) + ".dat", files[n]);
  }
  // "FlerPlas.dat": 40 entries of 29 bytes, position word then mould word.
  void WriteMultiPositionFile(std::initializer_list<std::pair<int, int>> entries) {
    std::string image(1160, '\0');
    std::size_t at = 0;
    for (auto [position, mould] : entries) {
      image[at] = static_cast<char>(position & 0xFF);
      image[at + 1] = static_cast<char>(position >> 8);
      image[at + 2] = static_cast<char>(mould & 0xFF);
      image[at + 3] = static_cast<char>(mould >> 8);
      image[at + 4] = 'x';  // setup bytes are not looked at
      at += 29;
    }
    WriteFile("FlerPlas.dat", image);
  }
};

TEST_F(PositionTableTest, FromTheMouldFilesTheHigherMouldWinsAndPosition255IsMould255) {
  WriteMouldFiles({{0, 5},        // mould 0 is not looked at
                   {7, 12},       // lower mould on a shared position
                   {1500, 12},    // wins it
                   {300, 255},    // position 255 stays mould 255
                   {42, 2000},    // outside the table: skipped
                   {43, 0xFFFF},  // the same
                   {1999, 1999},
                   {101, 1}});
  PositionTable[77] = 9;  // left from an earlier build
  BuildPositionTable();
  EXPECT_EQ(PositionTable[12], 1500);
  EXPECT_EQ(PositionTable[255], 255);
  EXPECT_EQ(PositionTable[1999], 1999);
  EXPECT_EQ(PositionTable[1], 101);
  EXPECT_EQ(PositionTable[5], 0);
  EXPECT_EQ(PositionTable[0], 0);
  EXPECT_EQ(PositionTable[77], 0);
  int used = 0;
  for (uint16_t mould : PositionTable) used += mould != 0;
  EXPECT_EQ(used, 4);
  // Every mould file was read without a missing-data message.
  EXPECT_FALSE(testsupport::ScreenContains("ikke laest"));
}

TEST_F(PositionTableTest, FromTheMultiPositionTableTheLaterEntryWins) {
  WriteMouldFiles({{8, 10}});  // not used while the multi-position table is selected
  WriteMultiPositionFile({{10, 20},
                          {10, 30},    // later entry on the same position wins
                          {0, 44},     // free entry
                          {255, 9},    // position 255 stays mould 255
                          {2500, 1},   // position outside the table: skipped
                          {11, 2001},  // mould outside 0..1999: skipped
                          {1999, 1999},
                          {3, 0}});  // a position may be given mould 0
  services::ConfigRecord.PositionTableFromMultiPosition = 1;
  services::ReadMultiPositionFile();
  BuildPositionTable();
  EXPECT_EQ(PositionTable[10], 30);
  EXPECT_EQ(PositionTable[255], 255);
  EXPECT_EQ(PositionTable[11], 0);
  EXPECT_EQ(PositionTable[1999], 1999);
  EXPECT_EQ(PositionTable[3], 0);
  EXPECT_EQ(PositionTable[0], 0);
  int used = 0;
  for (uint16_t mould : PositionTable) used += mould != 0;
  EXPECT_EQ(used, 3);
}

class CountShotTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    ASSERT_TRUE(services::TakeConsumptionRecord());
  }
  services::ConsumptionRecordType& Counts() { return *services::ConsumptionRecord; }
};

TEST_F(CountShotTest, GoodShotsRunThePresetCounterDownWithinItsLimits) {
  struct Case {
    uint16_t mould;
    uint16_t presetBefore;
    uint16_t presetAfter;
  };
  const Case cases[] = {
      {12, 10, 9},        {12, 1, 0},     {12, 49999, 49998},  // just below the limit
      {12, 50000, 50000},                                      // no limit
      {12, 65000, 65000}, {12, 0, 65535},  // wraps and counts as unlimited from then on
      {255, 10, 10},                       // mould 255 has no preset counter
      {0, 5, 4},
  };
  services::ConfigRecord.PresetCountersKept = 1;
  for (const Case& c : cases) {
    CurrentMould = c.mould;
    services::PresetCounters[c.mould] = c.presetBefore;
    const uint16_t goodBefore = Counts().GoodShotsOfMould[c.mould];
    CountShot(false);
    EXPECT_EQ(services::PresetCounters[c.mould], c.presetAfter) << c.mould << " " << c.presetBefore;
    EXPECT_EQ(Counts().GoodShotsOfMould[c.mould], goodBefore + 1);
    // The preset counter is shown also when it did not change.
    EXPECT_EQ(testsupport::RowText(4, 57, 6), platform::IntStr(c.presetAfter, 6));
  }
  EXPECT_EQ(Counts().GoodShots, 8u);
  EXPECT_EQ(Counts().FaultyShots, 0u);
  EXPECT_EQ(testsupport::RowAttrs(4, 57, 1), "0C");
}

TEST_F(CountShotTest, FaultyShotsAndTheExtraCountersLeaveThePresetAlone) {
  services::ConfigRecord.PresetCountersKept = 1;
  services::ConfigRecord.ExtraMouldCounters = 1;
  CurrentMould = 1999;
  services::PresetCounters[1999] = 7;
  Counts().GoodShotsOfMould[1999] = 41;
  Counts().FaultyShotsOfMould[1999] = 65535;
  Counts().FaultyShots = 0xFFFFFFFF;
  CountShot(true);
  EXPECT_EQ(Counts().FaultyShotsOfMould[1999], 0);  // 16-bit counters wrap
  EXPECT_EQ(Counts().ExtraFaultyShotsOfMould[1999], 1);
  EXPECT_EQ(Counts().FaultyShots, 0u);
  EXPECT_EQ(Counts().GoodShots, 0u);
  EXPECT_EQ(services::PresetCounters[1999], 7);
  EXPECT_EQ(testsupport::RowText(4, 37, 6), "    41");
  EXPECT_EQ(testsupport::RowAttrs(4, 37, 1), "0C");
  EXPECT_EQ(testsupport::RowText(4, 57, 6), "      ");  // not shown for a faulty shot

  CountShot(false);
  EXPECT_EQ(Counts().GoodShotsOfMould[1999], 42);
  EXPECT_EQ(Counts().ExtraGoodShotsOfMould[1999], 1);
  EXPECT_EQ(Counts().GoodShots, 1u);
  EXPECT_EQ(services::PresetCounters[1999], 6);
  EXPECT_EQ(testsupport::RowText(4, 37, 6), "    42");
}

TEST_F(CountShotTest, WithoutPresetOrExtraCountersOnlyTheShotCountersMove) {
  CurrentMould = 300;
  services::PresetCounters[300] = 3;
  CountShot(false);
  EXPECT_EQ(services::PresetCounters[300], 3);
  EXPECT_EQ(Counts().ExtraGoodShotsOfMould[300], 0);
  EXPECT_EQ(Counts().GoodShotsOfMould[300], 1);
  EXPECT_EQ(testsupport::RowText(4, 57, 6), "      ");
  EXPECT_EQ(testsupport::RowText(4, 37, 6), "     1");
}

class DriveExistsTest : public testsupport::PcTest {};

TEST_F(DriveExistsTest, OnlyAnUpperCaseLetterOfAnExistingDriveAnswersTrue) {
  namespace dos = platform::dos;
  const uint8_t before = dos::GetCurrentDrive();
  EXPECT_TRUE(DriveExists('C'));
  EXPECT_TRUE(DriveExists('D'));
  EXPECT_FALSE(DriveExists('d'));  // selects D:, but the current letter is upper case
  EXPECT_FALSE(DriveExists('Q'));
  EXPECT_FALSE(DriveExists('{'));
  EXPECT_FALSE(DriveExists('1'));
  EXPECT_EQ(dos::GetCurrentDrive(), before);
}

}  // namespace
