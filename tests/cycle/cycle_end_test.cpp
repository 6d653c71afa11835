// The shot record saved after each shot: built into the buffer of its shot, with the screen
// saved for printing in print mode "After closing MK".
#include "cycle/cycle_end.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "platform/kit/datetime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "platform/pc/video_memory.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "sim/plant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/services/record_files_fixture.h"
#include "tests/support/screen_text.h"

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

namespace storing {

using namespace cycle;
using sim::PlcTelegram;

constexpr std::size_t kRecordBytes = sizeof(ShotLogRecord);

// The collector on the sample working directory at the end of a cycle of mould 1, head 1:
// the records of the shots made are built, the PLC on COM1 holds its answer.
class StoringStepTest : public testsupport::CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    CurrentMould = 1;
    CurrentHead = 1;
    CycleEngaged = 1;
    LastBuiltShot = 0;
  }
  void MakeShots(int shots) {
    for (int shot = 1; shot <= shots; ++shot) {
      CurrentShot = static_cast<uint8_t>(shot);
      SaveShotRecord();
    }
  }
  std::string DayLog() {
    return FileExists("LOG/20260302.LO5") ? ReadFile("LOG/20260302.LO5") : std::string();
  }
  void SetPrintMode(uint8_t mode) { services::SystemRecord.PrintMode = mode; }
  void SetSeparateParts(bool on) {
    services::MouldRecordOf(1, 1, services::MouldPages).SeparateParts = on ? 1 : 0;
  }
  std::vector<PlcTelegram> Telegrams() { return plant->plc.Telegrams(); }
  platform::Printer& Lpt() { return *Pc().printer; }
  bool KeysWaiting() { return !Pc().keyboard->Waiting().empty(); }
};

TEST_F(StoringStepTest, AGoodExchangeStoresTheCycleAndTheResetPutsTheOutputsOff) {
  plant->plc.WriteData(11, 21, {0x01, 0x23});  // display value 1 in word 21
  for (int i = 0; i < 64; ++i) machine::PlcTransmitBuffer[i] = static_cast<uint8_t>(i);
  MakeShots(1);
  services::PresetCounters[1] = 1234;
  IdleTimer = 0;
  EXPECT_EQ(StoringStep(), CycleStep::Reset);
  // The idle time counts from the end of the cycle.
  EXPECT_LE(platform::kit::CurrentTime() - IdleTimer, 1);
  const std::vector<PlcTelegram> t = Telegrams();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, PlcTelegram::Kind::Send);
  EXPECT_EQ(t[0].block, 10);
  EXPECT_EQ(t[0].word, 1);
  ASSERT_EQ(t[0].data.size(), 64u);
  EXPECT_EQ(t[0].data[63], 63);
  EXPECT_EQ(t[1].kind, PlcTelegram::Kind::Fetch);
  EXPECT_EQ(t[1].block, 11);
  EXPECT_EQ(t[1].words, 32);
  EXPECT_EQ(machine::PlcReceiveBuffer[40], 0x01);
  EXPECT_NE(machine::PlcDisplayValues[1].Bytes[0] | machine::PlcDisplayValues[1].Bytes[5], 0);
  // One record in the day log; the preset counters on disk.
  EXPECT_EQ(DayLog().size(), kRecordBytes);
  services::PresetCounters[1] = 0;
  services::ReadPresetFile();
  EXPECT_EQ(services::PresetCounters[1], 1234);

  // Every output the cycle switches is on.
  for (const auto set : {machine::SetFlowCardOutput2, machine::SetFlowCardOutput4,
                         machine::SetFlowCardOutput6, machine::SetFlowCardOutput7,
                         machine::SetIoOutput1, machine::SetIoOutput2, machine::SetIoOutput3})
    set(true);
  machine::SetFlowCardOutput5(false);
  machine::OutputComponentMask(0x3F);
  const int64_t start = Pc().clock.Now();
  ResetStep();
  // The open-MK signal had dropped: 100 ms and the polls.
  EXPECT_LT(Pc().clock.Now() - start, 200 * platform::kNsPerMs);
  // Flow-counter outputs 2, 4, 6 and 7 off and 5 on; I/O card 1's outputs 1 to 3 off (bits
  // set); port 320h cleared.
  EXPECT_EQ(plant->dosingMachine.FlowCardOutput(1) & 0xF4, 0x20);
  EXPECT_EQ(plant->IoCard(1).OutputLatch() & 0x0E, 0x0E);
  EXPECT_EQ(plant->outputPort.Lines(), 0);
  EXPECT_EQ(CycleEngaged, 0);
  EXPECT_EQ(machine::ComponentPortShadow, 0);
}

TEST_F(StoringStepTest, OnlyTheShotsBuiltThisCycleAreStored) {
  // Three-shot mould, the pause before shot 2 given up: shot 2 is current, only shot 1
  // was built. Its record alone goes to the day log (no total for one shot).
  MakeShots(1);
  CurrentShot = 2;
  EXPECT_EQ(StoringStep(), CycleStep::Reset);
  EXPECT_EQ(CurrentShot, 1);
  EXPECT_EQ(DayLog().size(), kRecordBytes);
  // Two shots of a mould whose shots are one part: both records and the total.
  LastBuiltShot = 0;
  MakeShots(2);
  StoringStep();
  EXPECT_EQ(DayLog().size(), 4 * kRecordBytes);
  // No shot built: nothing appended or printed, yet the preset counters are written.
  LastBuiltShot = 0;
  CurrentShot = 2;
  SetPrintMode(services::kPrintAfterClosing);
  Lpt().ClearPrinted();
  StoringStep();
  EXPECT_EQ(DayLog().size(), 4 * kRecordBytes);
  EXPECT_EQ(Lpt().Printed(), "");
  EXPECT_EQ(Telegrams().size(), 6u);
}

TEST_F(StoringStepTest, AFailedExchangeIsSystemError17AndTheCycleIsStoredAnyway) {
  plant->plc.InjectFault(sim::PlcFault::Silence);
  machine::PlcReceiveBuffer[40] = 0x01;
  machine::PlcReceiveBuffer[41] = 0x23;
  MakeShots(1);
  SetPrintMode(services::kPrintAfterClosing);
  SaveShotRecord();  // the screen of shot 1 once the print mode is set
  Pc().keyboard->Push(platform::kit::kKeyEsc);
  EXPECT_EQ(StoringStep(), CycleStep::Reset);
  // The display values were not decoded; the day log and the print went on, and the Esc
  // the box put back for the key dispatcher is still waiting.
  EXPECT_EQ(machine::PlcDisplayValues[1].Bytes[0] | machine::PlcDisplayValues[1].Bytes[5], 0);
  EXPECT_EQ(DayLog().size(), kRecordBytes);
  EXPECT_EQ(std::count(Lpt().Printed().begin(), Lpt().Printed().end(), '\n'),
            36);  // filled to the half sheet
  ASSERT_EQ(Pc().keyboard->Waiting().size(), 1u);
  EXPECT_EQ(Pc().keyboard->Waiting()[0], platform::kit::kKeyEsc);
}

TEST_F(StoringStepTest, ACycleEndedAtItsStartWritesFilesButNoRecord) {
  MakeShots(1);
  CycleEngaged = 0;
  SetPrintMode(services::kPrintAfterClosing);
  services::PresetCounters[1] = 77;
  EXPECT_EQ(StoringStep(), CycleStep::Reset);
  EXPECT_EQ(Telegrams().size(), 2u);
  services::PresetCounters[1] = 0;
  services::ReadPresetFile();
  EXPECT_EQ(services::PresetCounters[1], 77);
  EXPECT_EQ(DayLog(), "");
  EXPECT_EQ(Lpt().Printed(), "");
  // The reset does not wait for the open-MK signal, even one that is on.
  plant->dosingMachine.SetOpenRequest(1, true);
  const int64_t start = Pc().clock.Now();
  ResetStep();
  EXPECT_LT(Pc().clock.Now() - start, 10 * platform::kNsPerMs);
}

TEST_F(StoringStepTest, ProfilesPrintedByShotsAndParts) {
  SetPrintMode(services::kPrintProfiles);
  struct Case {
    int shots;
    bool separate;
    int profiles;
  };
  for (const Case c : {Case{1, false, 1}, Case{2, false, 3}, Case{3, true, 3}, Case{3, false, 4}}) {
    SetSeparateParts(c.separate);
    LastBuiltShot = 0;
    MakeShots(c.shots);
    Lpt().ClearPrinted();
    ShotRecords[kTotalRecordShot].MouldNumber = 99;
    StoringStep();
    // The total record is built only for shots that are one part.
    EXPECT_EQ(testsupport::Copy(ShotRecords[kTotalRecordShot].MouldNumber), c.separate ? 99 : 1);
    // Each profile's heading on the printer.
    const std::string printed = Lpt().Printed();
    int profiles = 0;
    for (std::size_t at = printed.find("        Profile "); at != std::string::npos;
         at = printed.find("        Profile ", at + 1))
      ++profiles;
    EXPECT_EQ(profiles, c.profiles) << c.shots;
    EXPECT_EQ(printed.find("Profile total") != std::string::npos, c.shots > 1 && !c.separate)
        << c.shots;
  }
}

TEST_F(StoringStepTest, PrintMode2PrintsTheSavedScreensOnAHalfSheet) {
  SetPrintMode(services::kPrintAfterClosing);
  MakeShots(3);
  StoringStep();
  const std::string printed = Lpt().Printed();
  // Three screens of 23 rows, each after the set-up sequence, then blank lines to line 36
  // of the sheet... which three screens overrun: a form feed ends the sheet.
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 3 * 24 + 1);
  EXPECT_NE(printed.find("        \x0C\r\n"), std::string::npos);
  // A screen file cut short: the error box, and the sheet is not finished.
  Lpt().ClearPrinted();
  WriteFile("D/2.SCR", "short");
  Pc().keyboard->Push(platform::kit::kKeyEsc);
  StoringStep();
  EXPECT_EQ(Lpt().Printed().find("\x0C"), std::string::npos);
  EXPECT_EQ(std::count(Lpt().Printed().begin(), Lpt().Printed().end(), '\n'), 24);
  EXPECT_FALSE(KeysWaiting());
}

TEST_F(StoringStepTest, TheResetWaitsForOpenMkAndPulsesOutput2WhenItStaysOn) {
  // I/O card 1's output byte (port 304h, outputs 1 to 3 active low on bits 1 to 3) as the
  // reset step writes it. With the open-MK signal stuck on, output 2 goes on for a second,
  // unless the PLC owns it (the pause ended by the PLC).
  struct Case {
    uint8_t pauseEndedByPlc;
    std::vector<std::string> writes;
  };
  const Case cases[] = {
      {0, {"out 0304 EB", "out 0304 EF", "out 0304 EF", "out 0304 EF", "out 0304 EF"}},
      {1, {"out 0304 EF", "out 0304 EF", "out 0304 EF"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.pauseEndedByPlc));
    services::ConfigRecord.PauseBeforeNextShot = c.pauseEndedByPlc;
    CycleEngaged = 1;
    plant->dosingMachine.SetOpenRequest(1, true);
    Pc().bus.StartTrace();
    const int64_t start = Pc().clock.Now();
    ResetStep();
    // 100 ms, 50000 polls of 1 us or more, then a second.
    EXPECT_GE(Pc().clock.Now() - start, 1150 * platform::kNsPerMs);
    std::vector<std::string> writes;
    for (const std::string& line : TraceLines())
      if (line.rfind("out 0304 ", 0) == 0) writes.push_back(line);
    EXPECT_EQ(writes, c.writes);
  }
  // No head of the cycle: no poll, no pulse.
  CycleEngaged = 1;
  CurrentHead = 0;
  const int64_t start = Pc().clock.Now();
  ResetStep();
  EXPECT_LT(Pc().clock.Now() - start, 150 * platform::kNsPerMs);
}

}  // namespace storing
