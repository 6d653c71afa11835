// The profile print against the printer stream: a shot record and the total record of a
// fixture, in both language variants, only the measured values of the configuration, and a
// printer that is not ready.
#include "cycle/pages/profile_print.h"

#include <gtest/gtest.h>

#include <string>

#include "cycle/printer_output.h"
#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/kit/datetime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/config_records.h"
#include "services/variant.h"
#include "tests/services/record_files_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

// Fills shot record 2 and total record 4, prints them with PrintProfile and compares the captured
// printer stream. Lines() reduces that stream to the printed block, while Printed() keeps control
// characters such as the form feed.
class ProfilePrintTest : public testsupport::RecordFileTest {
 protected:
  void SetUp() override {
    RecordFileTest::SetUp();
    services::ConfigRecordType& config = services::ConfigRecord;
    // These flags choose the measured lines: flow for component 1, pressure for 2, temperature for
    // 4, and mould temperature 1. A value without its flag must stay off the print.
    config.Components[1].FlowMeasured = 1;
    config.Components[2].PressureMeasured = 1;
    config.Components[4].TemperatureMeasured = 1;
    config.MouldTemperature1FromPlc = 1;

    ShotLogRecord& r = ShotRecords[2];
    r.RecordDate = platform::kit::DMYtoDate(19, 12, 2026);
    // Seconds since midnight: 50400 + 180 + 7 = 50587, printed as 14:03:07.
    r.RecordTime = 14 * 3600 + 3 * 60 + 7;
    r.MouldNumber = 3;
    r.PositionNumber = 12;
    r.MouldName = "BUMPER";
    r.MouldShotCounter = 1234;
    r.PresetCounter = 45;
    r.Set.ShotWeight = 1.5;
    r.Actual.ShotWeight = 1.4875;
    r.Set.ShotTime = 2.5;
    r.Actual.ShotTime = 2.49;
    r.Set.Flow[1] = 300.0;
    // Flow prints with one decimal, so 298.46 comes out as 298.5.
    r.Actual.Flow[1] = 298.46;
    r.Set.Percentage[1] = 60.0;
    r.Actual.Percentage[1] = 59.9;
    r.Set.Pressure[2] = 120;
    // A negative value shows that the sign survives the print, as -3.
    r.Actual.Pressure[2] = -3;
    r.Set.Temperature[4] = 25.0;
    r.Actual.Temperature[4] = 24.5;
    r.SetMouldTemperature1 = 55.0;
    r.ActualMouldTemperature1 = 54.3;
    r.SetMouldTemperature2 = 99.0;                // not taken from the PLC: not printed
    // A code is 8 x byte + bit + 1: 0x05 has bits 0 and 2 set, giving 1 and 3; bit 0 of byte 5
    // gives 8 x 5 + 1 = 41.
    r.AlarmSet[0] = 0x05;                         // codes 1 and 3
    r.AlarmSet[5] = 0x01;                         // code 41
    r.LoggedWarningSet = (1u << 0) | (1u << 14);  // codes 1 (or 33) and 15 (or 47)
    r.StatusByte = 2;

    ShotLogRecord& total = ShotRecords[4];
    // The copy must follow the filling of record 2, since the total takes over its values; only
    // the status and the two code sets differ afterwards.
    total = r;
    total.StatusByte = 4;
    total.AlarmSet.Fill(0);
    total.LoggedWarningSet = 0;
  }
  std::string Printed() { return Pc().printer->Printed(); }
  // The lines of the stream up to the sheet filling, without their indent.
  std::string Lines() {
    std::string out, s = Printed();
    std::size_t at = 0;
    while (at < s.size()) {
      std::size_t end = s.find("\r\n", at);
      if (end == std::string::npos) end = s.size();
      std::string line = s.substr(at, end - at);
      // Steps over the CR LF pair; after a last line without one this lands past the end and stops
      // the loop.
      at = end + 2;
      // The first blank line ends the block, so the filling after it is not compared.
      if (line.find_first_not_of(' ') == std::string::npos) break;
      // Drops the eight columns of indent; substr throws if a line that isn't blank is shorter
      // than that.
      out += line.substr(8) + "\n";
    }
    return out;
  }
};

TEST_F(ProfilePrintTest, AShotAndTheTotalInBothVariants) {
  EXPECT_TRUE(PrintProfile(2));
  EXPECT_EQ(Lines(),
            "Profile shot 2\n"
            "Mould    3  BUMPER  19/12/2026  14:03:07\n"
            "Position   12   Shot counter 1234   Preset counter 45\n"
            "                                 SET          IS\n"
            "Weight Kg.                     1.500       1.488\n"
            "Shottime Sec.                   2.50        2.49\n"
            "Flow comp1 Gr/S                300.0       298.5\n"
            "Procent Comp1 %                 60.0        59.9\n"
            "Press Comp2 Bar                  120          -3\n"
            "Temp. Comp4 C\xF8                  25.0        24.5\n"
            "Mould1.                         55.0        54.3\n"
            "Alarms  : 1 3 41\n"
            "Warnings: 1 15\n");
  // The block ends its half sheet.
  EXPECT_EQ(PrintLineCount, 36);

  // Empties only the captured stream. PrintLineCount stays at 36, so the next block completes the
  // sheet and brings the form feed checked at the end.
  Pc().printer->ClearPrinted();
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_TRUE(PrintProfile(4));
  const std::string lines = Lines();
  // rfind with position 0 matches only at the very start, so the total's title must be the first
  // line.
  EXPECT_EQ(lines.rfind("Perfil total\nMolde    3  BUMPER  19/12/2026  14:03:07\n", 0), 0u);
  EXPECT_NE(lines.find("Posicion   12   Contador col. 1234   Contador pres. 45\n"),
            std::string::npos);
  EXPECT_NE(lines.find("                                 SEL          RE\n"), std::string::npos);
  // Both code sets were cleared in the total record, and an empty set prints as a dash.
  EXPECT_NE(lines.find("Alarmas : -\nAvisos  : -\n"), std::string::npos);
  EXPECT_NE(Printed().find('\f'), std::string::npos);  // second block: the sheet goes out
}

TEST_F(ProfilePrintTest, APrinterNotReadyGivesFalseWithNothingPrinted) {
  Pc().printer->SetStatus(platform::kPrinterNotBusy);  // not selected
  PushKeys({platform::kit::kKeyEsc});
  EXPECT_FALSE(PrintProfile(1));
  EXPECT_EQ(Printed(), "");
  // 0 and 5 lie on either side of records 1 to 4.
  EXPECT_FALSE(PrintProfile(0));
  EXPECT_FALSE(PrintProfile(5));
}

}  // namespace
