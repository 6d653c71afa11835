// The shot log record against an image written by hand from its layout: every field group
// read from its offset, and the record written back byte for byte.
#include "cycle/shot_log_record.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/services/record_files_fixture.h"

namespace {

using namespace cycle;
using platform::Real6;
using testsupport::Copy;

class ShotLogRecordTest : public testsupport::RecordFileTest {};

// Reals as the 6-byte Real stores them.
#define REAL_1 0x81, 0, 0, 0, 0, 0
#define REAL_1_5 0x81, 0, 0, 0, 0, 0x40
#define REAL_2 0x82, 0, 0, 0, 0, 0
#define REAL_3 0x82, 0, 0, 0, 0, 0x40
#define REAL_MINUS_2 0x82, 0, 0, 0, 0, 0x80
#define REAL_10 0x84, 0, 0, 0, 0, 0x20
#define REAL_100 0x87, 0, 0, 0, 0, 0x48

TEST_F(ShotLogRecordTest, FieldsSitAtTheirOffsetsAndWriteBackUnchanged) {
  std::string image = Zeros(559);
  PutBytes(image, 0, {0x10, 0xB0});                // day 45072
  PutBytes(image, 2, {0x80, 0x51, 0x01, 0x00});    // 86400 s
  PutBytes(image, 6, {0xCF, 0x07});                // mould 1999
  PutBytes(image, 8, {0xFF, 0x00});                // position 255
  PutText(image, 10, "FRONT PANEL");               // mould name
  PutBytes(image, 35, {0xFF, 0xFF, 0x00, 0x00});   // mould shot counter 65535
  PutBytes(image, 39, {0x50, 0xC3, 0x00, 0x00});   // preset counter 50000
  PutBytes(image, 43, {REAL_1_5});                 // set weight
  PutBytes(image, 49, {REAL_2});                   // set time
  PutBytes(image, 55 + 5 * 6, {REAL_100});         // set flow of component 6
  PutBytes(image, 91, {REAL_10});                  // set percentage of component 1
  PutBytes(image, 127 + 2 * 2, {0x96, 0x00});      // set pressure of component 3: 150
  PutBytes(image, 139 + 3 * 6, {REAL_3});          // set temperature of component 4
  PutBytes(image, 175, {0x07, 0x00});              // robot 7
  PutBytes(image, 177, {REAL_10});                 // set mould temperature 1
  PutBytes(image, 183, {REAL_100});                // set mould temperature 2
  PutBytes(image, 189, {0x34, 0x12});              // special field
  PutBytes(image, 191, {REAL_1});                  // actual weight
  PutBytes(image, 197, {REAL_1_5});                // actual time
  PutBytes(image, 203, {REAL_MINUS_2});            // actual flow of component 1
  PutBytes(image, 239 + 4 * 6, {REAL_2});          // actual percentage of component 5
  PutBytes(image, 275 + 5 * 2, {0xF6, 0xFF});      // actual pressure of component 6: -10
  PutBytes(image, 287 + 1 * 6, {REAL_100});        // actual temperature of component 2
  PutBytes(image, 323, {REAL_3});                  // actual mould temperature 1
  PutBytes(image, 329, {REAL_2});                  // actual mould temperature 2
  PutBytes(image, 335, {REAL_1_5});                // shot-time tolerance
  PutBytes(image, 341, {REAL_1});                  // timer correction
  PutBytes(image, 347, {REAL_2});                  // preset correction
  PutBytes(image, 353 + 5 * 6, {REAL_3});          // density of component 6
  PutBytes(image, 389, {REAL_10});                 // flow alarm tolerance
  PutBytes(image, 395, {REAL_100});                // pressure alarm tolerance
  PutBytes(image, 401, {REAL_1});                  // temperature tolerance
  PutBytes(image, 407, {REAL_1_5});                // head time offset
  PutBytes(image, 413, {REAL_2});                  // mould-temperature alarm tolerance
  PutBytes(image, 419, {0x04, 0x01});              // alarms 3 and 9
  PutBytes(image, 426, {0x80});                    // alarm 64
  PutBytes(image, 427, {0x11});                    // PLC byte 18
  PutBytes(image, 446, {0x22});                    // PLC byte 37
  PutBytes(image, 448, {REAL_1});                  // PLC display value 1
  PutBytes(image, 508, {REAL_MINUS_2});            // PLC display value 11
  PutBytes(image, 514, {1, 2, 3, 21});             // barcode indices
  PutBytes(image, 518, {0x93});                    // shot 3 of a three-shot mould, parts 1
  PutBytes(image, 519, {0x01, 0x00, 0x08, 0x80});  // warnings 1, 20 and 32
  PutBytes(image, 523, {REAL_3});                  // set total weight
  PutBytes(image, 529, {REAL_10});                 // set total time
  PutBytes(image, 535, {REAL_2});                  // actual total weight
  PutBytes(image, 541, {REAL_100});                // actual total time
  PutBytes(image, 547, {0x40, 0x42, 0x0F, 0x00});  // total shots 1000000

  ShotLogRecord r;
  std::memcpy(&r, image.data(), sizeof r);
  EXPECT_EQ(Copy(r.RecordDate), 45072);
  EXPECT_EQ(Copy(r.RecordTime), 86400);
  EXPECT_EQ(Copy(r.MouldNumber), 1999);
  EXPECT_EQ(Copy(r.PositionNumber), 255);
  EXPECT_EQ(r.MouldName, "FRONT PANEL");
  EXPECT_EQ(Copy(r.MouldShotCounter), 65535);
  EXPECT_EQ(Copy(r.PresetCounter), 50000);
  EXPECT_EQ(r.Set.ShotWeight, Real6(1.5));
  EXPECT_EQ(r.Set.ShotTime, Real6(2));
  EXPECT_EQ(r.Set.Flow[6], Real6(100));
  EXPECT_EQ(r.Set.Percentage[1], Real6(10));
  EXPECT_EQ(r.Set.Pressure[3], 150);
  EXPECT_EQ(r.Set.Temperature[4], Real6(3));
  EXPECT_EQ(Copy(r.RobotNumber), 7);
  EXPECT_EQ(r.SetMouldTemperature1, Real6(10));
  EXPECT_EQ(r.SetMouldTemperature2, Real6(100));
  EXPECT_EQ(Copy(r.SpecialFieldNumber), 0x1234);
  EXPECT_EQ(r.Actual.ShotWeight, Real6(1));
  EXPECT_EQ(r.Actual.ShotTime, Real6(1.5));
  EXPECT_EQ(r.Actual.Flow[1], Real6(-2));
  EXPECT_EQ(r.Actual.Percentage[5], Real6(2));
  EXPECT_EQ(r.Actual.Pressure[6], -10);
  EXPECT_EQ(r.Actual.Temperature[2], Real6(100));
  EXPECT_EQ(r.ActualMouldTemperature1, Real6(3));
  EXPECT_EQ(r.ActualMouldTemperature2, Real6(2));
  EXPECT_EQ(r.ShotTimeTolerance, Real6(1.5));
  EXPECT_EQ(r.HeadTimerCorrection, Real6(1));
  EXPECT_EQ(r.HeadPresetCorrection, Real6(2));
  EXPECT_EQ(r.Density[6], Real6(3));
  EXPECT_EQ(r.FlowAlarmTolerance, Real6(10));
  EXPECT_EQ(r.PressureAlarmTolerance, Real6(100));
  EXPECT_EQ(r.TemperatureTolerance, Real6(1));
  EXPECT_EQ(r.HeadTimeOffset, Real6(1.5));
  EXPECT_EQ(r.MouldTemperatureAlarmTolerance, Real6(2));
  EXPECT_EQ(r.AlarmSet[0], 0x04);
  EXPECT_EQ(r.AlarmSet[1], 0x01);
  EXPECT_EQ(r.AlarmSet[7], 0x80);
  EXPECT_EQ(r.PlcBytes[0], 0x11);
  EXPECT_EQ(r.PlcBytes[19], 0x22);
  EXPECT_EQ(r.Unused447, 0);
  EXPECT_EQ(r.PlcDisplayValues[1], Real6(1));
  EXPECT_EQ(r.PlcDisplayValues[11], Real6(-2));
  EXPECT_EQ(r.BarcodeIndices[4], 21);
  EXPECT_EQ(r.StatusByte, 0x93);
  EXPECT_EQ(Copy(r.LoggedWarningSet), 0x80080001u);
  EXPECT_EQ(r.Totals.SetTotalWeight, Real6(3));
  EXPECT_EQ(r.Totals.SetTotalTime, Real6(10));
  EXPECT_EQ(r.Totals.ActualTotalWeight, Real6(2));
  EXPECT_EQ(r.Totals.ActualTotalTime, Real6(100));
  EXPECT_EQ(Copy(r.TotalShotCounter), 1000000);

  // Built field by field, the record gives the same bytes.
  ShotLogRecord built{};
  built.RecordDate = 45072;
  built.RecordTime = 86400;
  built.MouldNumber = 1999;
  built.PositionNumber = 255;
  built.MouldName = "FRONT PANEL";
  built.MouldShotCounter = 65535;
  built.PresetCounter = 50000;
  built.Set.ShotWeight = Real6(1.5);
  built.Set.ShotTime = Real6(2);
  built.Set.Flow[6] = Real6(100);
  built.Set.Percentage[1] = Real6(10);
  built.Set.Pressure[3] = 150;
  built.Set.Temperature[4] = Real6(3);
  built.RobotNumber = 7;
  built.SetMouldTemperature1 = Real6(10);
  built.SetMouldTemperature2 = Real6(100);
  built.SpecialFieldNumber = 0x1234;
  built.Actual.ShotWeight = Real6(1);
  built.Actual.ShotTime = Real6(1.5);
  built.Actual.Flow[1] = Real6(-2);
  built.Actual.Percentage[5] = Real6(2);
  built.Actual.Pressure[6] = -10;
  built.Actual.Temperature[2] = Real6(100);
  built.ActualMouldTemperature1 = Real6(3);
  built.ActualMouldTemperature2 = Real6(2);
  built.ShotTimeTolerance = Real6(1.5);
  built.HeadTimerCorrection = Real6(1);
  built.HeadPresetCorrection = Real6(2);
  built.Density[6] = Real6(3);
  built.FlowAlarmTolerance = Real6(10);
  built.PressureAlarmTolerance = Real6(100);
  built.TemperatureTolerance = Real6(1);
  built.HeadTimeOffset = Real6(1.5);
  built.MouldTemperatureAlarmTolerance = Real6(2);
  built.AlarmSet[0] = 0x04;
  built.AlarmSet[1] = 0x01;
  built.AlarmSet[7] = 0x80;
  built.PlcBytes[0] = 0x11;
  built.PlcBytes[19] = 0x22;
  built.PlcDisplayValues[1] = Real6(1);
  built.PlcDisplayValues[11] = Real6(-2);
  built.BarcodeIndices[1] = 1;
  built.BarcodeIndices[2] = 2;
  built.BarcodeIndices[3] = 3;
  built.BarcodeIndices[4] = 21;
  built.StatusByte = 0x93;
  built.LoggedWarningSet = 0x80080001u;
  built.Totals.SetTotalWeight = Real6(3);
  built.Totals.SetTotalTime = Real6(10);
  built.Totals.ActualTotalWeight = Real6(2);
  built.Totals.ActualTotalTime = Real6(100);
  built.TotalShotCounter = 1000000;
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&built), sizeof built), image);
}

TEST_F(ShotLogRecordTest, BuffersStartAtZero) {
  const std::string zeros = Zeros(sizeof(ShotLogRecord));
  for (int i = 1; i <= 4; ++i)
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ShotRecords[i]), sizeof(ShotLogRecord)),
              zeros);
  EXPECT_EQ(CycleTotals.ActualTotalTime, Real6(0));
}

}  // namespace
