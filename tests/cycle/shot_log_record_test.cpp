// The shot log record against an image written by hand from its layout: every field group
// read from its offset, and the record written back byte for byte.
#include "cycle/shot_log_record.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace cycle;
using platform::Real6;
using testsupport::Copy;

class ShotLogRecordTest : public testsupport::RecordFileTest {
 protected:
  // Mould file 0 in the page buffer with the given moulds, as read at a configuration load.
  void LoadMoulds(const std::function<void(services::FormDataFile&)>& fill) {
    services::FormDataFile page{};
    fill(page);
    WriteFile("Formda0.dat", std::string(reinterpret_cast<const char*>(&page), sizeof page));
    services::InitMouldPages(services::MouldPages);
    services::TakeConsumptionRecord();
  }
  static std::string Bytes(const ShotLogRecord& r) {
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
  }
};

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

// A known shot 2 of mould 12 on head 2, ended by an alarm and a stop request, against the
// record image written from the layout.
TEST_F(ShotLogRecordTest, BuildLogRecordFillsEveryFieldGroupOfAKnownShot) {
  LoadMoulds([](services::FormDataFile& page) {
    services::MouldRecord& m = page.Moulds[12];
    m.MouldName = "SHORT NAME";
    m.RobotNumber = 7;
    m.SpecialFieldNumber = 0x1234;
    m.SetMouldTemperature1 = Real6(10);
    m.SetMouldTemperature2 = Real6(100);
    m.Shot1.SetShotTime = Real6(3);  // shot 1 is not looked at
    m.Shot2.SetShotTime = Real6(2);
    m.Shot2.SetShotWeight = Real6(1);
    m.Shot2.SetFlow[1] = Real6(100);
    m.Shot2.SetPercentage[6] = Real6(10);
    m.Shot2.SetPressure[3] = 150;
  });
  CurrentMould = 12;
  CurrentShot = 2;
  CurrentHead = 2;
  services::ConsumptionRecord->GoodShots = 123456;
  services::ConsumptionRecord->GoodShotsOfMould[12] = 65000;
  services::PresetCounters[12] = 50001;
  services::ToleranceRecord.SetTemperature[4] = Real6(3);
  services::ToleranceRecord.ShotTimeTolerance = Real6(1.5);
  services::ToleranceRecord.FlowAlarmTolerance = Real6(10);
  services::ToleranceRecord.PressureAlarmTolerance = Real6(100);
  services::ToleranceRecord.TemperatureAlarmTolerance = Real6(1);
  services::ToleranceRecord.MouldTemperatureAlarmTolerance = Real6(2);
  services::SystemRecord.HeadTimeOffset[1] = Real6(10);
  services::SystemRecord.HeadTimeOffset[2] = Real6(0.5);
  services::SystemRecord.HeadTimerCorrection[1] = Real6(3);
  services::SystemRecord.HeadTimerCorrection[2] = Real6(1);
  services::SystemRecord.HeadPresetCorrection[2] = Real6(2);
  services::SystemRecord.Density[6] = Real6(3);
  ActualValues.Position = 34;
  ActualValues.ShotWeight = Real6(1);
  ActualValues.ShotTime = Real6(1.5);
  ActualValues.Flow[1] = Real6(-2);
  ActualValues.Percentage[5] = Real6(2);
  ActualValues.Pressure[6] = -10;
  ActualValues.Temperature[2] = Real6(100);
  PlcMouldTemperature[1] = Real6(3);
  PlcMouldTemperature[2] = Real6(2);
  EndedByAlarm = 1;
  ClearErrorBuffer();
  for (uint16_t code : {3, 9, 1005, 64}) AddError(code);
  ClosingAborted = 1;
  for (int i = 0; i < 64; ++i) machine::PlcReceiveBuffer[i] = 0xEE;
  machine::PlcReceiveBuffer[18] = 0x11;
  machine::PlcReceiveBuffer[37] = 0x22;
  const uint8_t one[6] = {REAL_1}, minusTwo[6] = {REAL_MINUS_2};
  std::memcpy(machine::PlcDisplayValues[1].Bytes, one, 6);
  std::memcpy(machine::PlcDisplayValues[11].Bytes, minusTwo, 6);
  BarcodeIndices[1] = 1;
  BarcodeIndices[2] = 2;
  BarcodeIndices[3] = 3;
  BarcodeIndices[4] = 21;
  LoggedWarningSet = 0x80080001u;
  CycleTotals = {Real6(3), Real6(10), Real6(2), Real6(100)};
  ShotRecords[2].MouldName = "LONGER EARLIER NAME";

  BuildLogRecord(ShotRecords[2]);

  std::string image = Zeros(559);
  PutBytes(image, 0, {0x01, 0xB4});               // 2 March 2026
  PutBytes(image, 2, {0x80, 0x70, 0x00, 0x00});   // 08:00:00
  PutBytes(image, 6, {12, 0});                    // mould
  PutBytes(image, 8, {34, 0});                    // position
  PutText(image, 10, "LONGER EARLIER NAME");      // the earlier name ...
  PutText(image, 10, "SHORT NAME");               // ... under the new one
  PutBytes(image, 35, {0xE8, 0xFD, 0x00, 0x00});  // 65000 good shots, without sign
  PutBytes(image, 39, {0x51, 0xC3, 0x00, 0x00});  // preset counter 50001
  PutBytes(image, 43, {0x81, 0, 0, 0, 0, 0x20});  // set weight 1 + 1 x 0.5 / 2 = 1.25
  PutBytes(image, 49, {0x82, 0, 0, 0, 0, 0x20});  // set time 2 + 0.5 = 2.5
  PutBytes(image, 55, {REAL_100});                // set flow of component 1
  PutBytes(image, 91 + 5 * 6, {REAL_10});         // set percentage of component 6
  PutBytes(image, 127 + 2 * 2, {0x96, 0x00});     // set pressure of component 3
  PutBytes(image, 139 + 3 * 6, {REAL_3});         // set temperature of component 4
  PutBytes(image, 175, {7, 0});                   // robot
  PutBytes(image, 177, {REAL_10});                // set mould temperature 1
  PutBytes(image, 183, {REAL_100});               // set mould temperature 2
  PutBytes(image, 189, {0x34, 0x12});             // special field
  PutBytes(image, 191, {REAL_1});                 // actual weight
  PutBytes(image, 197, {REAL_1_5});               // actual time
  PutBytes(image, 203, {REAL_MINUS_2});           // actual flow of component 1
  PutBytes(image, 239 + 4 * 6, {REAL_2});         // actual percentage of component 5
  PutBytes(image, 275 + 5 * 2, {0xF6, 0xFF});     // actual pressure of component 6
  PutBytes(image, 287 + 1 * 6, {REAL_100});       // actual temperature of component 2
  PutBytes(image, 323, {REAL_3});                 // actual mould temperature 1
  PutBytes(image, 329, {REAL_2});                 // actual mould temperature 2
  PutBytes(image, 335, {REAL_1_5});               // shot-time tolerance
  PutBytes(image, 341, {REAL_1});                 // timer correction of head 2
  PutBytes(image, 347, {REAL_2});                 // preset correction of head 2
  PutBytes(image, 353 + 5 * 6, {REAL_3});         // density of component 6
  PutBytes(image, 389, {REAL_10});                // flow alarm tolerance
  PutBytes(image, 395, {REAL_100});               // pressure alarm tolerance
  PutBytes(image, 401, {REAL_1});                 // temperature tolerance
  PutBytes(image, 407, {0x80, 0, 0, 0, 0, 0});    // time offset of head 2: 0.5
  PutBytes(image, 413, {REAL_2});                 // mould-temperature alarm tolerance
  PutBytes(image, 419, {0x04, 0x01});             // alarms 3 and 9; 1005 leaves no trace
  PutBytes(image, 426, {0x80});                   // alarm 64
  PutBytes(image, 427, {0x11});                   // PLC byte 18
  for (int i = 428; i < 446; ++i) PutBytes(image, i, {0xEE});
  PutBytes(image, 446, {0x22});                    // PLC byte 37
  PutBytes(image, 448, {REAL_1});                  // PLC display value 1
  PutBytes(image, 508, {REAL_MINUS_2});            // PLC display value 11
  PutBytes(image, 514, {1, 2, 3, 21});             // barcodes
  PutBytes(image, 518, {0x82});                    // shot 2 of a two-shot mould
  PutBytes(image, 519, {0x01, 0x00, 0x08, 0x80});  // warnings
  PutBytes(image, 523, {REAL_3});                  // cycle totals
  PutBytes(image, 529, {REAL_10});
  PutBytes(image, 535, {REAL_2});
  PutBytes(image, 541, {REAL_100});
  PutBytes(image, 547, {0x40, 0xE2, 0x01, 0x00});  // total shots 123456
  EXPECT_EQ(Bytes(ShotRecords[2]), image);
}

struct BuildCase {
  const char* name;
  uint8_t shot;
  double setTime;
  bool endedByAlarm;
  bool fromPlc;
  uint8_t protocol;
  double weight;     // recorded set weight
  double time;       // recorded set time
  uint8_t alarm419;  // first alarm byte
  const char* mouldName;
};

class BuildLogRecordCaseTest : public ShotLogRecordTest,
                               public ::testing::WithParamInterface<BuildCase> {};

// Head 1 with time offset 0.1 s, set weight 1 kg; the error buffer holds code 1.
TEST_P(BuildLogRecordCaseTest, RecordsTheCase) {
  const BuildCase& c = GetParam();
  LoadMoulds([&](services::FormDataFile& page) {
    page.Moulds[5].MouldName = "MOULD FIVE";
    page.Moulds[5].Shot(c.shot).SetShotTime = Real6(c.setTime);
    page.Moulds[5].Shot(c.shot).SetShotWeight = Real6(1);
  });
  CurrentMould = 5;
  CurrentShot = c.shot;
  CurrentHead = 1;
  services::SystemRecord.HeadTimeOffset[1] = Real6(0.1);
  services::ConfigRecord.MouldNameFromPlc = c.fromPlc;
  services::ConfigRecord.PlcProtocol = c.protocol;
  ClearErrorBuffer();
  AddError(1);
  EndedByAlarm = c.endedByAlarm;
  ShotRecords[c.shot].MouldName = "EARLIER";
  PlcMouldName = "1.2.FROM PLC";

  BuildLogRecord(ShotRecords[c.shot]);
  const ShotLogRecord& r = ShotRecords[c.shot];
  EXPECT_NEAR(r.Set.ShotWeight.ToDouble(), c.weight, 1e-9);
  EXPECT_NEAR(r.Set.ShotTime.ToDouble(), c.time, 1e-9);
  EXPECT_EQ(r.AlarmSet[0], c.alarm419);
  EXPECT_EQ(r.MouldName, c.mouldName);
  EXPECT_EQ(r.Unused447, 0);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.Unused551), 8), Zeros(8));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildLogRecordCaseTest,
    ::testing::Values(
        BuildCase{"OffsetAddsToWeight", 1, 2.0, false, false, 0, 1.05, 2.1, 0, "MOULD FIVE"},
        BuildCase{"ShortSetTimeGivesPlainWeight", 1, 0.02, false, false, 0, 1.0, 0.12, 0,
                  "MOULD FIVE"},
        BuildCase{"Shot3TakesBlock3", 3, 1.0, false, false, 0, 1.1, 1.1, 0, "MOULD FIVE"},
        BuildCase{"AlarmEndRecordsCodes", 1, 2.0, true, false, 0, 1.05, 2.1, 1, "MOULD FIVE"},
        BuildCase{"NameFromPlcBy3964R", 2, 2.0, false, true, 0, 1.05, 2.1, 0, "1.2.FROM PLC"},
        BuildCase{"NameFromPlcBySinecL1KeepsEarlier", 2, 2.0, false, true, 1, 1.05, 2.1, 0,
                  "EARLIER"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShotLogRecordTest, AFullErrorBufferRecordsEveryCodeOfItsSlots) {
  LoadMoulds([](services::FormDataFile&) {});
  CurrentMould = 1;
  CurrentShot = 1;
  CurrentHead = 1;
  ClearErrorBuffer();
  // Codes 1..50 fill slots 0..49; 51..60 each replace the code in slot 50, which ends at 60.
  for (uint16_t code = 1; code <= 60; ++code) AddError(code);
  EndedByAlarm = 1;
  BuildLogRecord(ShotRecords[1]);
  std::string expected = {'\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\xFF', '\x03', '\x08'};
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ShotRecords[1].AlarmSet), 8), expected);
}

TEST_F(ShotLogRecordTest, ColumnTableNamesTheFieldsInBothVariants) {
  const LogColumnTableType& en = LogColumnTable();
  EXPECT_EQ(en[1].Heading1, "   Date   ");
  EXPECT_EQ(en[4].ListText, " 4 Mouldposition");
  EXPECT_EQ(en[8].Heading1, "  Set     ");
  EXPECT_EQ(en[40].Heading1, "  Actual  ");
  EXPECT_EQ(en[40].Heading2, "  Weight  ");
  EXPECT_EQ(en[42].Heading1, " Actual   ");
  EXPECT_EQ(en[15].Heading2, "Flow comp6");
  EXPECT_EQ(en[21].Heading3, " Comp6 %  ");
  EXPECT_EQ(en[27].Heading2, " Press.   ");
  EXPECT_EQ(en[58].ListText, "58 Pressure comp5");
  EXPECT_EQ(en[60].ListText, "60 Pressure comp6");
  EXPECT_EQ(en[66].Heading3, " Comp6 C\xF8 ");
  EXPECT_EQ(en[66].ListText, "66 Temp. comp6");
  EXPECT_EQ(en[74].ListText, "74 Dens.6 ");
  for (int empty : {38, 39, 59}) {
    EXPECT_EQ(en[empty].Heading1, "          ");
    EXPECT_EQ(en[empty].Heading3, "          ");
    EXPECT_EQ(en[empty].ListText.length, 0);
  }
  const std::string english6 = std::string(reinterpret_cast<const char*>(&en[6]), 52);
  services::ProgramVariant = services::Variant::Spanish;
  const LogColumnTableType& es = LogColumnTable();
  EXPECT_EQ(es[6].Heading1, "  cola    ");
  EXPECT_EQ(es[6].Heading2, " Contador ");
  EXPECT_EQ(es[4].ListText, " 4 Posicion molde");
  EXPECT_NE(std::string(reinterpret_cast<const char*>(&es[6]), 52), english6);
  for (int entry = 7; entry <= 74; ++entry)
    EXPECT_EQ(std::memcmp(&es[entry], &en[entry], 52), 0) << entry;
  services::ProgramVariant = services::Variant::English;
}

}  // namespace
