// "Config.dat", "System.dat", "Toleranc.dat" and "Servo.dat" against images made by hand
// from their layouts, the tolerance clamps and the servo message with its error number.
#include "services/config_records.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "cycle/config_flags.h"
#include "cycle/limits.h"
#include "services/data_files.h"
#include "tests/services/record_files_fixture.h"

namespace {

using namespace services;
using platform::Real6;
using testsupport::RowText;

// Drives the readers and writers of four settings files through their global records: a test lays
// known bytes into a zero image, writes it to disk, reads it and compares fields, and the
// round-trip tests then write the record back and compare whole files. A read that fails shows a
// message on row 2, waits for Enter and leaves a zero record, so those tests push the Enter
// beforehand and use KeysLeft to see that it was taken. The tolerance record also passes through a
// clamp after the read, whether or not the file was good. Expected values rest on records without
// padding and with low bytes first.
class ConfigRecordsTest : public testsupport::RecordFileTest {};

// 1.5, -2.0 and 100.0 as the 6-byte Real stores them.
#define REAL_1_5 0x81, 0, 0, 0, 0, 0x40
// The first byte is the exponent plus 129 and the top bit of the last byte is the sign. 0x82 gives
// 2^1 and 0x80 sets the sign over an empty fraction, hence -2.0.
#define REAL_MINUS_2 0x82, 0, 0, 0, 0, 0x80
#define REAL_100 0x87, 0, 0, 0, 0, 0x48

// Component blocks are 21 bytes long and numbered from 1, so component 3 starts at 2 * 21 = 42 and
// component 6 at 5 * 21 = 105. An offset that moves by one byte shows up here as a wrong field.
TEST_F(ConfigRecordsTest, ConfigFileFieldsSitAtTheirOffsetsAndWriteBackUnchanged) {
  std::string image = Zeros(384);
  PutText(image, 42, "Polyol");        // component 3 name
  PutBytes(image, 42 + 9, {1});        // component 3 flow measured
  PutBytes(image, 42 + 13, {1});       // component 3 period mode
  PutBytes(image, 105 + 12, {1});      // component 6 regulated
  PutBytes(image, 128, {1});           // preset counters kept
  PutText(image, 132, "LINE 4");       // screen title
  PutBytes(image, 185, {0xF4, 0xFF});  // offset 7 (pressure of component 1) = -12
  PutBytes(image, 199, {0x2C, 0x01});  // 300 passes
  PutBytes(image, 210, {1});           // SINEC L1
  PutBytes(image, 229, {0x34, 0x12});  // idle alarm 4660 s
  PutText(image, 236, "Batch");        // special-field label
  PutBytes(image, 259, {REAL_1_5});    // head 2 may take 1.5 s to open
  PutBytes(image, 285, {1});           // extra counters
  PutBytes(image, 290, {9});           // control-log interval
  PutBytes(image, 383, {0x77});        // a setup byte
  WriteFile("Config.dat", image);

  ReadConfigFile();
  EXPECT_EQ(ConfigRecord.Components[3].Name, "Polyol");
  EXPECT_EQ(ConfigRecord.Components[3].FlowMeasured, 1);
  EXPECT_EQ(ConfigRecord.Components[3].FlowMode, 1);
  // The neighbouring component must stay zero. A wrong block length or a numbering from 0 could
  // put the period mode of component 3 here.
  EXPECT_EQ(ConfigRecord.Components[2].FlowMode, 0);
  EXPECT_EQ(ConfigRecord.Components[6].Regulated, 1);
  EXPECT_EQ(ConfigRecord.PresetCountersKept, 1);
  EXPECT_EQ(ConfigRecord.ScreenTitle, "LINE 4");
  EXPECT_EQ(ConfigRecord.AnalogOffsets[7], -12);
  EXPECT_EQ(testsupport::Copy(ConfigRecord.AlarmPassesBeforeShotEnd), 300);
  EXPECT_EQ(ConfigRecord.PlcProtocol, kProtocolSinecL1);
  EXPECT_EQ(testsupport::Copy(ConfigRecord.IdleAlarmSeconds), 0x1234);
  EXPECT_EQ(ConfigRecord.SpecialFieldLabel, "Batch");
  EXPECT_EQ(ConfigRecord.HeadOpenTimeout[2], Real6(1.5));
  EXPECT_EQ(ConfigRecord.HeadOpenTimeout[1], Real6(0));
  EXPECT_EQ(ConfigRecord.ExtraMouldCounters, 1);
  EXPECT_EQ(ConfigRecord.ControlLogInterval, 9);
  // The array starts at file offset 291, so element 92 is byte 383, the last one of the 384-byte
  // record.
  EXPECT_EQ(ConfigRecord.SetupBytes291[92], 0x77);
  EXPECT_FALSE(testsupport::ScreenContains("ikke laest"));

  // Cleared first, so that the 1 expected below can come from the write alone.
  cycle::ConfigWritten = 0;
  WriteConfigFile();
  // Comparing the whole file also covers the bytes no field check names: a writer that drops or
  // normalises one of them fails here.
  EXPECT_EQ(ReadFile("Config.dat"), image);
  EXPECT_EQ(cycle::ConfigWritten, 1);
}

// The image holds 383 bytes of the 384 needed. The bytes that could be read are non-zero, so a
// partly filled record would show in the name length, which must be 0.
TEST_F(ConfigRecordsTest, ConfigFileOneByteShortIsNotRead) {
  std::string image(383, '\x11');
  WriteFile("Config.dat", image);
  ConfigRecord.PlcPresent = 1;
  PushEnter();
  ReadConfigFile();
  EXPECT_EQ(ConfigRecord.PlcPresent, 0);
  EXPECT_EQ(ConfigRecord.Components[1].Name.length, 0);
  EXPECT_EQ(RowText(2, 1, 48), "konfig data ikke laest / er slettet (CONFIG.DAT)");
  EXPECT_FALSE(KeysLeft());
}

// Six-byte Reals follow one another in groups: densities from 0, flow-counter factors from 36,
// head values from 72. Component 6 of the factors is therefore at 36 + 5 * 6 = 66, and head 2 of
// the time offsets at 72 + 6 = 78.
TEST_F(ConfigRecordsTest, SystemFileFields) {
  std::string image = Zeros(110);
  PutBytes(image, 6, {REAL_1_5});       // density of component 2
  PutBytes(image, 66, {REAL_100});      // flow-counter factor of component 6
  PutBytes(image, 78, {REAL_MINUS_2});  // time offset of head 2
  PutBytes(image, 102, {REAL_1_5});     // preset correction of head 2
  PutBytes(image, 108, {kPrintAfterClosing});
  // No field check looks at this last byte. It is set so that the file comparison at the end
  // proves it survives the round trip.
  PutBytes(image, 109, {0xAB});
  WriteFile("System.dat", image);
  RecordsReloaded = 0;

  ReadSystemFile();
  EXPECT_EQ(RecordsReloaded, 1);
  EXPECT_EQ(SystemRecord.Density[2], Real6(1.5));
  EXPECT_EQ(SystemRecord.FlowCounterFactor[6], Real6(100));
  EXPECT_EQ(SystemRecord.HeadTimeOffset[2], Real6(-2));
  EXPECT_EQ(SystemRecord.HeadTimeOffset[1], Real6(0));
  EXPECT_EQ(SystemRecord.HeadPresetCorrection[2], Real6(1.5));
  EXPECT_EQ(SystemRecord.PrintMode, kPrintAfterClosing);

  WriteSystemFile();
  EXPECT_EQ(ReadFile("System.dat"), image);
}

TEST_F(ConfigRecordsTest, ToleranceFileFieldsAndZeroedLimits) {
  std::string image = Zeros(130);
  PutBytes(image, 18, {REAL_100});      // set temperature of component 4
  PutBytes(image, 54, {REAL_1_5});      // temperature alarm tolerance
  PutBytes(image, 66, {REAL_MINUS_2});  // shot-time tolerance
  PutBytes(image, 108, {REAL_100});     // temperature warning tolerance
  // Both values lie inside the range the clamp accepts, so the read leaves them alone and the
  // image can come back unchanged. With zeros here the first byte would be written back as 10.
  PutBytes(image, 126, {5, 10});
  PutBytes(image, 129, {0x3C});
  WriteFile("Toleranc.dat", image);
  // The limit table is not part of the file. It is given non-zero values because reading the
  // tolerances must also clear the limits, which the checks after the read look for.
  cycle::LimitTable.FlowAlarm[2].High = Real6(55);
  cycle::LimitTable.PressureWarning[6].Low = 7;
  cycle::LimitTable.TotalWeightWarning.Low = Real6(1);

  ReadToleranceFile();
  EXPECT_EQ(ToleranceRecord.SetTemperature[4], Real6(100));
  EXPECT_EQ(ToleranceRecord.TemperatureAlarmTolerance, Real6(1.5));
  EXPECT_EQ(ToleranceRecord.ShotTimeTolerance, Real6(-2));
  EXPECT_EQ(ToleranceRecord.TemperatureWarningTolerance, Real6(100));
  EXPECT_EQ(ToleranceRecord.SetupValue126, 5);
  EXPECT_EQ(ToleranceRecord.SetupValue127, 10);
  EXPECT_EQ(cycle::LimitTable.FlowAlarm[2].High, Real6(0));
  EXPECT_EQ(cycle::LimitTable.PressureWarning[6].Low, 0);
  EXPECT_EQ(cycle::LimitTable.TotalWeightWarning.Low, Real6(0));

  WriteToleranceFile();
  EXPECT_EQ(ReadFile("Toleranc.dat"), image);
}

// One pair of stored bytes and the pair expected after the read. The first byte is kept from 1 to
// 10 and otherwise becomes 10; the second is kept from 0 to 10 and otherwise becomes 0.
struct ClampCase {
  int stored126, stored127, read126, read127;
};

class ToleranceClampTest : public ConfigRecordsTest,
                           public ::testing::WithParamInterface<ClampCase> {};

// Both bytes are stored side by side in one read, so a case also shows that they are judged apart:
// 1 and 255 give 1 and 0, the first kept while the second is replaced.
TEST_P(ToleranceClampTest, SetupBytesAreKeptInRange) {
  const ClampCase& c = GetParam();
  std::string image = Zeros(130);
  PutBytes(image, 126, {c.stored126, c.stored127});
  WriteFile("Toleranc.dat", image);
  ReadToleranceFile();
  EXPECT_EQ(ToleranceRecord.SetupValue126, c.read126);
  EXPECT_EQ(ToleranceRecord.SetupValue127, c.read127);
}

// The cases sit on the edges: 0 and 11 lie just outside the first range, 1 and 10 are its ends,
// and 255 shows that the second byte is taken as unsigned and not as -1.
INSTANTIATE_TEST_SUITE_P(Values, ToleranceClampTest,
                         ::testing::Values(ClampCase{0, 0, 10, 0}, ClampCase{11, 11, 10, 0},
                                           ClampCase{5, 10, 5, 10}, ClampCase{1, 255, 1, 0},
                                           ClampCase{10, 3, 10, 3}),
                         [](const ::testing::TestParamInfo<ClampCase>& info) {
                           return "Stored" + std::to_string(info.param.stored126) + "_" +
                                  std::to_string(info.param.stored127);
                         });

// The clamp runs after the zeroing too. The record therefore does not end up all zero: the first
// setup byte goes from 0 to 10, while 0 is a valid value for the second and stays.
TEST_F(ConfigRecordsTest, MissingToleranceFileGivesTheClampedZeroRecord) {
  ToleranceRecord.FlowAlarmTolerance = Real6(10);
  PushEnter();
  ReadToleranceFile();
  EXPECT_EQ(ToleranceRecord.FlowAlarmTolerance, Real6(0));
  EXPECT_EQ(ToleranceRecord.SetupValue126, 10);
  EXPECT_EQ(ToleranceRecord.SetupValue127, 0);
  EXPECT_EQ(RowText(2, 1, 53), "tolerance data ikke laest / er slettet (TOLERANC.DAT)");
  EXPECT_FALSE(KeysLeft());
}

// Six bytes in "System.dat" or "Toleranc.dat" that the cycle's arithmetic cannot take (a
// value beyond its bound, as damaged bytes give) make the record a failed read: the message,
// the Enter, a zero record. Values the setup screens let through, and values up to the
// bounds, are read as they stand.
TEST_F(ConfigRecordsTest, ARealBeyondWhatTheCycleCanTakeIsAFailedRead) {
  const struct {
    const char* file;
    std::size_t offset;
    std::initializer_list<int> bytes;
    // True when the record must be accepted. The pairs close in on the bound: a factor of 1e6 is
    // read, while exponent byte 0x95, which is 2^(149 - 129) = 1048576, is refused.
    bool read;
  } cases[] = {
      {"System.dat", 0, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}, true},     // density: stored only
      {"System.dat", 42, {0x8E, 0xDB, 0xF9, 0xFE, 0x3F, 0x9C}, true},    // factor -9999.999
      {"System.dat", 42, {0x94, 0, 0, 0, 0x24, 0x74}, true},             // factor 1e6
      {"System.dat", 42, {0x95, 0, 0, 0, 0, 0}, false},                  // factor 2^20
      {"System.dat", 72, {0x91, 0, 0, 0, 0x50, 0x43}, true},             // offset 1e5 s
      {"System.dat", 78, {0x91, 0, 0, 0, 0x50, 0xC3}, true},             // offset -1e5 s
      {"System.dat", 72, {0xB3, 0, 0, 0, 0, 0}, false},                  // offset 2^50 s
      {"System.dat", 102, {0x92, 0, 0, 0, 0, 0}, false},                 // correction 2^17 s
      {"System.dat", 90, {0x94, 0, 0, 0, 0x24, 0x74}, true},             // timer 1e6 s
      {"System.dat", 84, {0xFF, 0x10, 0x20, 0x30, 0x40, 0x80}, false},   // timer -1.2e38 s
      {"Toleranc.dat", 18, {0xFF, 0, 0, 0, 0, 0x48}, false},             // temperature 2^126
      {"Toleranc.dat", 0, {0x8D, 0, 0, 0, 0xCC, 0x4C}, true},            // temperature 6553.5
      {"Toleranc.dat", 36, {0x94, 0, 0, 0, 0x24, 0x74}, true},           // flow alarm 1e6 %
      {"Toleranc.dat", 108, {0x95, 0, 0, 0, 0, 0}, false},               // temperature warning
      {"Toleranc.dat", 66, {0x95, 0, 0, 0, 0, 0x80}, false},             // shot time -2^20 s
      {"Toleranc.dat", 90, {0x00, 0x12, 0x34, 0x56, 0x78, 0xFF}, true},  // exponent 0: a 0
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.file << " " << c.offset);
    // A fresh start for each case: an Enter left unread by an accepted record, or a message still
    // on the screen, would otherwise falsify the checks of the next one.
    Restart();
    const bool system = std::string(c.file) == "System.dat";
    std::string image = Zeros(system ? 110 : 130);
    // A good 1.5 goes into a field that no case overwrites. It tells a refused record, where this
    // field is wiped as well, from a reader that merely zeroes the one bad value.
    PutBytes(image, 0 + (system ? 36 : 6), {REAL_1_5});  // factor 1 / temperature 2
    PutBytes(image, c.offset, c.bytes);
    WriteFile(c.file, image);
    PushEnter();
    if (system)
      ReadSystemFile();
    else
      ReadToleranceFile();
    const char* message = system ? "system data ikke laest / er slettet (SYSTEM.DAT)"
                                 : "tolerance data ikke laest / er slettet (TOLERANC.DAT)";
    EXPECT_EQ(testsupport::ScreenContains(message), !c.read);
    // The Enter is pushed in every case but taken only when the message is shown, so a key that is
    // left over means the record was accepted.
    EXPECT_EQ(KeysLeft(), c.read);
    const Real6 kept =
        system ? SystemRecord.FlowCounterFactor[1] : ToleranceRecord.SetTemperature[2];
    EXPECT_EQ(kept, c.read ? Real6(1.5) : Real6(0));
    if (!system) {
      // Holds for accepted and refused records alike: the image has 0 at offset 126, and the clamp
      // turns that 0, or the one from the zeroed record, into 10.
      EXPECT_EQ(ToleranceRecord.SetupValue126, 10);
    }
  }
}

// A component block is 74 bytes, so component 2 starts at 74 and component 6 at 5 * 74 = 370. The
// six blocks end at 444, where the setup bytes begin, and 444 + 44 = 488 is the last byte of the
// file.
TEST_F(ConfigRecordsTest, ServoFileBlocksOfEveryComponent) {
  std::string image = Zeros(489);
  PutBytes(image, 74 + 6, {REAL_100});                 // component 2 maximum flow
  PutBytes(image, 74 + 18, {0x9C, 0xFF, 0xFF, 0xFF});  // component 2 no-flow DAC -100
  PutBytes(image, 74 + 26, {0x00, 0x10, 0x00, 0x00});  // component 2 reset DAC 4096
  PutBytes(image, 74 + 54, {REAL_1_5});                // component 2 DAC per flow unit
  PutBytes(image, 370 + 30, {REAL_MINUS_2});           // component 6 first-step delay
  PutBytes(image, 370 + 66, {REAL_100});               // component 6 gain
  PutBytes(image, 488, {0x55});
  WriteFile("Servo.dat", image);

  ReadServoFile();
  const ServoBlock& two = ServoParameters.Components[2];
  EXPECT_EQ(two.MaximumFlow, Real6(100));
  EXPECT_EQ(two.DacNoFlow, -100);
  EXPECT_EQ(two.DacAfterReset, 4096);
  EXPECT_EQ(two.DacPerFlowUnit, Real6(1.5));
  EXPECT_EQ(ServoParameters.Components[6].FirstStepDelay, Real6(-2));
  EXPECT_EQ(ServoParameters.Components[6].RegulatorGain, Real6(100));
  EXPECT_EQ(ServoParameters.SetupBytes444[44], 0x55);

  WriteServoFile();
  EXPECT_EQ(ReadFile("Servo.dat"), image);
}

// Two different failures must be told apart by the number that ends the message: a missing file
// gives 2, and a file of 488 bytes, one short of the record, gives 100. Each read needs its own
// Enter, and the last check shows that neither was left over.
TEST_F(ConfigRecordsTest, ServoMessageCarriesTheErrorNumber) {
  ServoParameters.Components[1].DacNoFlow = 5;
  PushEnter();
  ReadServoFile();
  EXPECT_EQ(testsupport::Copy(ServoParameters.Components[1].DacNoFlow), 0);
  const std::string message =
      " Servo.dat ikke laest / er slettet (SERVO1.DAT) eller (SERVO2.DAT)  2 ";
  EXPECT_EQ(RowText(2, 1, int(message.size())), message);

  WriteFile("Servo.dat", Zeros(488));
  PushEnter();
  ReadServoFile();
  EXPECT_TRUE(testsupport::ScreenContains("(SERVO2.DAT)  100 "));
  EXPECT_FALSE(KeysLeft());
}

}  // namespace
