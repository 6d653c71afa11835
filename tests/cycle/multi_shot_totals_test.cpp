// The total record of a multi-shot mould: the sums over the shots, the bands around the
// summed set values and the codes of a total outside them.
#include "cycle/multi_shot_totals.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/limits.h"
#include "cycle/shot_log_record.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace cycle;
using platform::Real6;

// Checks what CheckTotalValues makes of the shot records of a cycle. It adds up the set and actual
// values of shots 1 to CurrentShot in the record kTotalRecordShot, lays bands around the summed
// set values and reports a total outside them through the error buffer and WarningSet. SetUp
// prepares the mould, the tolerances and a cleared error buffer; a test then fills the records
// with Shot and has to set CurrentShot before the call, since it decides how many records are
// summed.
class MultiShotTotalsTest : public testsupport::RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    // Mould 3 makes three shots.
    services::FormDataFile page{};
    // A set time on shots 2 and 3 is what makes this a three-shot mould; the status byte 0xC4 of
    // the total depends on it.
    page.Moulds[3].Shot2.SetShotTime = Real6(1);
    page.Moulds[3].Shot3.SetShotTime = Real6(1);
    WriteFile("Formda0.dat", std::string(reinterpret_cast<const char*>(&page), sizeof page));
    // Formda0.dat has to be written before this call, as the shot times reach the mould pages
    // through the file.
    services::InitMouldPages(services::MouldPages);
    CurrentMould = 3;
    services::ToleranceRecord.WeightAlarmTolerance = Real6(5);
    services::ToleranceRecord.WeightWarningTolerance = Real6(1);
    services::ToleranceRecord.ShotTimeTolerance = Real6(0.1);
    ClearErrorBuffer();
  }
  static void Shot(int shot, double setWeight, double weight, double setTime, double time) {
    ShotRecords[shot].Set.ShotWeight = Real6(setWeight);
    ShotRecords[shot].Actual.ShotWeight = Real6(weight);
    ShotRecords[shot].Set.ShotTime = Real6(setTime);
    ShotRecords[shot].Actual.ShotTime = Real6(time);
  }
  static bool HasError(uint16_t code) {
    // Looks at the whole array and not just the first ErrorCount entries, so the buffer has to be
    // cleared before a test.
    for (uint16_t c : ErrorBuffer.ErrorCodes)
      if (c == code) return true;
    return false;
  }
};

TEST_F(MultiShotTotalsTest, ThreeShotsAreSummedAndTheirWeightWarned) {
  Shot(1, 0.5, 0.51, 2.0, 2.0);
  Shot(2, 0.3, 0.29, 1.0, 1.0);
  Shot(3, 0.2, 0.22, 1.0, 1.0);
  ShotRecords[3].AlarmSet[0] = 0x04;  // the last shot's alarms stand for the cycle
  ShotRecords[3].RecordTime = 100;
  ShotRecords[3].RecordDate = 46081;
  CurrentShot = 3;
  CheckTotalValues();

  const ShotLogRecord& total = ShotRecords[kTotalRecordShot];
  EXPECT_NEAR(total.Set.ShotWeight.ToDouble(), 1.0, 1e-9);
  EXPECT_NEAR(total.Actual.ShotWeight.ToDouble(), 1.02, 1e-9);
  EXPECT_NEAR(total.Set.ShotTime.ToDouble(), 4.0, 1e-9);
  EXPECT_NEAR(LimitTable.TotalWeightAlarm.High.ToDouble(), 1.05, 1e-9);
  EXPECT_NEAR(LimitTable.TotalWeightAlarm.Low.ToDouble(), 0.95, 1e-9);
  EXPECT_NEAR(LimitTable.TotalWeightWarning.High.ToDouble(), 1.01, 1e-9);
  // 1.02 lies above the warning limit 1.01 but inside the alarm band 0.95 to 1.05: a warning and
  // no error.
  EXPECT_EQ(ErrorBuffer.ErrorCount, 0);
  EXPECT_EQ(WarningSet, WarningBit(58));
  EXPECT_EQ(total.AlarmSet[0], 0x04);
  EXPECT_EQ(testsupport::Copy(total.RecordDate), 46081);
  EXPECT_EQ(testsupport::Copy(total.RecordTime), 8 * 3600);  // now
  EXPECT_EQ(total.StatusByte, 0xC4);                         // total of a three-shot mould
  EXPECT_EQ(CurrentShot, 3);
}

TEST_F(MultiShotTotalsTest, TheTimeBandIsFourTolerancesWideWhateverTheShots) {
  Shot(1, 1, 1, 2.0, 2.0);
  Shot(2, 1, 1, 1.5, 2.0);  // 4.0 s in all: above 3.5 + 0.4
  CurrentShot = 2;
  CheckTotalValues();
  EXPECT_NEAR(LimitTable.TotalTimeAlarm.High.ToDouble(), 3.9, 1e-9);
  EXPECT_NEAR(LimitTable.TotalTimeAlarm.Low.ToDouble(), 3.1, 1e-9);
  EXPECT_TRUE(HasError(60));
  EXPECT_FALSE(HasError(61));
  EXPECT_EQ(ShotRecords[kTotalRecordShot].AlarmSet[0], 0);  // the codes are not recorded
}

TEST_F(MultiShotTotalsTest, OneShotIsCopiedAndCheckedAgainstItsOwnSetValues) {
  Shot(1, 1.0, 0.9, 2.0, 2.0);  // 10 % light
  CurrentShot = 1;
  CheckTotalValues();
  EXPECT_EQ(ShotRecords[kTotalRecordShot].Actual.ShotWeight, Real6(0.9));
  // 0.9 is below the alarm limit 0.95 and so below the warning limit 0.99 too: code 59 goes into
  // the error buffer and into the warning set.
  EXPECT_TRUE(HasError(59));
  EXPECT_EQ(WarningSet, WarningBit(59));
  EXPECT_EQ(ShotRecords[kTotalRecordShot].StatusByte, 0xC4);
  EXPECT_EQ(CurrentShot, 1);
}

}  // namespace
