// The idle loop and the cycle start on the simulated plant: the position from the PLC or from
// flow-counter card 1, the mould lookup and its checks, the PLC telegrams as the PLC saw
// them, the idle pass's page requests and idle alarm.
#include "cycle/idle_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/config_flags.h"
#include "cycle/config_load.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/error_buffer_unit.h"
#include "cycle/event_journal.h"
#include "cycle/flow_measurement.h"
#include "cycle/interactive_units.h"
#include "cycle/limits.h"
#include "cycle/page_requests.h"
#include "cycle/process_screen.h"
#include "cycle/setup/users.h"
#include "cycle/shot_log_record.h"
#include "machine/flow_cards.h"
#include "machine/flow_regulation.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/pc/bus.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "sim/plant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;
using platform::Real6;
using sim::PlcTelegram;

using platform::kit::kKeyEsc;

// The collector after its configuration load on the sample working directory, with the
// simulated plant and the PLC on the line (3964R, send block 10, position block 11, name and
// barcode block 12).
class CycleStartTest : public testsupport::CollectorTest {
 protected:
  void SetUp() override {
    CollectorTest::SetUp();
    services::ConfigRecord.PlcPresent = 1;
    services::ConfigRecord.PlcProtocol = services::kProtocol3964R;
    machine::InitSerialPort();
    machine::StrobeLatch = false;
    IdleEntry();
  }

  // The PLC's position telegram: position, mould temperatures x 10 and flags.
  void PlcPosition(uint16_t position, int16_t t1 = 0, int16_t t2 = 0, uint16_t flags = 0) {
    auto put = [&](int byte, uint16_t v) {
      plant->plc.DataBlock(11)[byte] = static_cast<uint8_t>(v >> 8);
      plant->plc.DataBlock(11)[byte + 1] = static_cast<uint8_t>(v);
    };
    put(4, position);
    put(6, static_cast<uint16_t>(t1));
    put(8, static_cast<uint16_t>(t2));
    put(10, flags);
  }
  std::vector<PlcTelegram> Telegrams() { return plant->plc.Telegrams(); }
  int KeysWaiting() {
    int n = 0;
    while (platform::kit::KeyPressed() && platform::kit::ReadKeyWord() == kKeyEsc) ++n;
    return n;
  }
};

TEST_F(CycleStartTest, APlcPositionFindsTheMouldAndSendsItsRobotTelegram) {
  PlcPosition(1);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(CurrentMould, 1);
  EXPECT_EQ(CurrentHead, 1);
  std::vector<PlcTelegram> t = Telegrams();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].kind, PlcTelegram::Kind::Fetch);
  EXPECT_EQ(t[0].block, 11);
  EXPECT_EQ(t[0].word, 1);
  EXPECT_EQ(t[0].words, 13);
  EXPECT_EQ(t[1].kind, PlcTelegram::Kind::Send);
  EXPECT_EQ(t[1].block, 10);
  EXPECT_EQ(t[1].word, 1);
  // Mould 1: robot 1, special field 11, no separate parts, mould temperatures 45 and 50,
  // the three set temperatures 25.
  const std::vector<uint8_t> robot = {0xFF, 0xFF, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00,
                                      0x01, 0x00, 0x0B, 0x00, 0x00, 0x01, 0xC2, 0x01, 0xF4,
                                      0x00, 0x01, 0x00, 0xFA, 0x00, 0xFA, 0x00, 0xFA};
  EXPECT_EQ(t[1].data, robot);
  // Ready for the shot: flow-counter output 6 and I/O card 1 output 1 (active low) on.
  EXPECT_TRUE(plant->dosingMachine.FlowCardOutput(1) & 0x40);
  EXPECT_FALSE(machine::IoCard1OutputShadow & 0x02);
  EXPECT_EQ(ClearBlockPending, 1);
  EXPECT_EQ(ActualValues.Position, 1);
  // The mould's components 1 to 3 on bits 3 to 5 of port 320h, and flow-counter output 4 on
  // for the colour of component 3 (10 g/s).
  EXPECT_EQ(plant->outputPort.Lines() & 0x38, 0x38);
  EXPECT_TRUE(plant->dosingMachine.FlowCardOutput(1) & 0x10);
  // Mould 4 doses no colour in shot 1 (but component 2): output 4 off.
  IdleEntry();
  PlcPosition(4);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_FALSE(plant->dosingMachine.FlowCardOutput(1) & 0x10);
}

TEST_F(CycleStartTest, SinecL1MovesTheWholeBuffersOnce) {
  services::ConfigRecord.PlcProtocol = services::kProtocolSinecL1;
  plant->plc.sinecAnswer[3] = 3;  // position 3
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(CurrentMould, 3);
  EXPECT_EQ(CurrentHead, 2);
  // One transfer for the position, one carrying the robot telegram.
  std::vector<PlcTelegram> t = Telegrams();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[1].kind, PlcTelegram::Kind::SinecL1);
  ASSERT_GE(t[1].data.size(), 20u);
  EXPECT_EQ(t[1].data[9], 3);   // position
  EXPECT_EQ(t[1].data[19], 3);  // mould
}

struct PositionCase {
  const char* what;
  uint16_t position;
  CycleStep next;
  uint16_t mould;
  std::vector<uint16_t> codes;  // in the error buffer afterwards; 13 was there before
  int escapes;                  // Esc keys the system-error box put back
};

TEST_F(CycleStartTest, PositionsWithoutAUsableMould) {
  const PositionCase cases[] = {
      // Alarm 49 alone in the error buffer.
      {"no mould at the position", 7, CycleStep::Storing, 0, {49}, 0},
      {"1999, the last position", 1999, CycleStep::Storing, 0, {49}, 0},
      {"above 1999", 2000, CycleStep::Storing, 1, {13}, 2},
      // Position 0 selects no mould; mould 0 has no shot, so the head test ends the cycle.
      {"position 0", 0, CycleStep::Storing, 0, {13}, 0},
  };
  for (const PositionCase& c : cases) {
    SCOPED_TRACE(c.what);
    CurrentMould = 1;
    ClearErrorBuffer();
    AddError(13);
    machine::ResetSetPoints(1);
    PlcPosition(c.position);
    if (c.escapes > 0) Pc().keyboard->Push(kKeyEsc);
    EXPECT_EQ(CycleStart(), c.next);
    EXPECT_EQ(CurrentMould, c.mould);
    std::vector<uint16_t> codes;
    for (uint16_t code : ErrorBuffer.ErrorCodes)
      if (code != 0) codes.push_back(code);
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(KeysWaiting(), c.escapes);
  }
  // With a PLC, a position without a mould builds no shot record.
  EXPECT_EQ(ShotRecords[1].RecordDate, 0);
}

TEST_F(CycleStartTest, AProtocolOtherThanTheTwoMakesNoExchangeAndGivesPosition0) {
  // The receive buffer still holds position 1 from an earlier exchange.
  machine::PlcReceiveBuffer[3] = 1;
  machine::PlcReceiveBuffer[9] = 2;
  services::ConfigRecord.PlcProtocol = 2;
  PlcPosition(1);
  EXPECT_EQ(CycleStart(), CycleStep::Storing);  // mould 0 has no head
  EXPECT_EQ(CurrentMould, 0);
  EXPECT_EQ(PositionFlags, 0);
  EXPECT_TRUE(Telegrams().empty());
}

TEST_F(CycleStartTest, AFailedExchangeShowsItsSystemErrorAndGoesToStoring) {
  struct Case {
    const char* what;
    int failFirst;  // exchange of the cycle whose five attempts fail
    uint8_t nameFromPlc;
    std::string error;
  };
  const Case cases[] = {
      {"position fetch", 1, 0, "SystemError No. 2  PLC strobe"},
      {"mould-name fetch", 2, 1, "SystemError No. 15  PLC get main/sub nr"},
      {"robot telegram", 2, 0, "SystemError No. 4  PLC robot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    services::ConfigRecord.MouldNameFromPlc = c.nameFromPlc;
    PlcPosition(2);
    // The box waits for Esc: without one the test sees it on the screen.
    plant->plc.FailExchanges(plant->plc.Exchanges() + c.failFirst, 5, sim::PlcFault::Silence);
    EXPECT_THROW(CycleStart(), platform::KeyScriptExhausted);
    EXPECT_EQ(testsupport::RowText(12, 11, static_cast<int>(c.error.size())), c.error);
    platform::kit::FlushKeys();
    // Answered, it puts Esc back for the key dispatcher and the cycle goes to storing.
    plant->plc.FailExchanges(plant->plc.Exchanges() + c.failFirst, 5, sim::PlcFault::Silence);
    Pc().keyboard->Push(kKeyEsc);
    EXPECT_EQ(CycleStart(), CycleStep::Storing);
    EXPECT_EQ(KeysWaiting(), 1);
  }
}

TEST_F(CycleStartTest, TheMouldNameFromThePlcGoesIntoTheMouldRecord) {
  services::ConfigRecord.MouldNameFromPlc = 1;
  PlcPosition(2);
  auto& block = plant->plc.DataBlock(12);
  block[8] = 0x01, block[9] = 0x2C;    // main number 300
  block[10] = 0x00, block[11] = 0x07;  // sub number 7
  const std::string chars = "AB-12  XYZ";
  for (int i = 0; i < 10; ++i) block[12 + i] = static_cast<uint8_t>(chars[i]);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(PlcMouldName.view(), "300.7.AB-12  XYZ");
  EXPECT_EQ(services::MouldPages.Changed, 1);
  EXPECT_EQ(services::MouldRecordOf(2, 0, services::MouldPages).MouldName.view(),
            "300.7.AB-12  XYZ");
}

TEST_F(CycleStartTest, MouldTemperaturesFromThePlcAreShownAndChecked) {
  services::ConfigRecord.MouldTemperature1FromPlc = 1;
  services::ConfigRecord.MouldTemperature2FromPlc = 1;
  // Mould 1 sets 45 and 50 degrees; the sample tolerances (10 % alarm, 5 % warning) give
  // the bands 40.5..49.5 and 42.75..47.25 for mould temperature 1, 45..55 and 47.5..52.5 for 2.
  PlcPosition(1, 431, 512);  // 43.1 and 51.2: inside every band
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(testsupport::RowText(10, 65, 4), "43.1");
  EXPECT_EQ(testsupport::RowText(10, 72, 4), "51.2");
  EXPECT_EQ(PlcMouldTemperature[1], Real6(43.1));

  // 61.0 is above the alarm band of mould temperature 1, 39.5 below that of 2: a faulty
  // shot, its record built.
  IdleEntry();
  PlcPosition(1, 610, 395);
  EXPECT_EQ(CycleStart(), CycleStep::Storing);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[0], 37);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[1], 40);
  EXPECT_EQ(WarningSet, WarningBit(37) | WarningBit(40));
  EXPECT_TRUE(LastFaultyShot.Present);
  EXPECT_EQ(ShotRecords[1].MouldNumber, 1);

  // A mould that sets no mould temperature 2 has it shown but not checked.
  services::MouldRecordOf(1, 1, services::MouldPages).SetMouldTemperature2 = Real6(0);
  IdleEntry();
  PlcPosition(1, 431, 999);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(testsupport::RowText(10, 72, 4), "99.9");
  // Not taken from the PLC, the mould temperatures of the cycle are 0.
  services::ConfigRecord.MouldTemperature1FromPlc = 0;
  services::ConfigRecord.MouldTemperature2FromPlc = 0;
  IdleEntry();
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(PlcMouldTemperature[1], Real6(0));
  EXPECT_EQ(PlcMouldTemperature[2], Real6(0));
}

TEST_F(CycleStartTest, ACardPositionUsesTheTimeOffsetOfHead1) {
  services::ConfigRecord.PlcPresent = 0;
  // Mould 3 is shot on head 2; its 1.5 s with head 1's offset are below 0.02 s.
  services::SystemRecord.HeadTimeOffset[1] = Real6(-1.49);
  services::SystemRecord.HeadTimeOffset[2] = Real6(0);
  plant->dosingMachine.SetPosition(3);
  EXPECT_EQ(CycleStart(), CycleStep::Reset);
  EXPECT_EQ(CurrentMould, 3);
  EXPECT_EQ(CurrentHead, 2);
  EXPECT_EQ(CycleEngaged, 1);
  EXPECT_TRUE(Telegrams().empty());

  services::SystemRecord.HeadTimeOffset[1] = Real6(0);
  IdleEntry();
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  // With the PLC the offset of the head of shot 1 counts.
  services::ConfigRecord.PlcPresent = 1;
  PlcPosition(3);
  for (const bool head2Short : {false, true}) {
    services::SystemRecord.HeadTimeOffset[1] = Real6(head2Short ? 0 : -1.49);
    services::SystemRecord.HeadTimeOffset[2] = Real6(head2Short ? -1.49 : 0);
    IdleEntry();
    EXPECT_EQ(CycleStart(), head2Short ? CycleStep::Reset : CycleStep::WaitForMkOpen);
  }
  services::ConfigRecord.PlcPresent = 0;
  services::SystemRecord.HeadTimeOffset[2] = Real6(0);
  // Without a PLC the position is the complement of card 1's second input byte: 0..255.
  plant->dosingMachine.SetPosition(9);
  IdleEntry();
  EXPECT_EQ(CycleStart(), CycleStep::Storing);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[0], 49);
  // Without one, the faulty-shot abort saves the shot's record.
  EXPECT_EQ(ShotRecords[1].PositionNumber, 9);
  EXPECT_NE(ShotRecords[1].RecordDate, 0);
}

TEST_F(CycleStartTest, ThePresetCounterStopsAMouldButNeverMould255) {
  services::PresetCounters[1] = 0;
  PlcPosition(1);
  EXPECT_EQ(CycleStart(), CycleStep::Storing);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[0], 45);
  EXPECT_EQ(ErrorBuffer.ErrorCount, 1);
  // Mould 255, at position 255, has set values of its own here.
  const services::MouldRecord mould1 = services::MouldRecordOf(1, 0, services::MouldPages);
  services::MouldRecordOf(255, 1, services::MouldPages) = mould1;
  services::PresetCounters[255] = 0;
  IdleEntry();
  PlcPosition(255);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(CurrentMould, 255);
}

TEST_F(CycleStartTest, ASetFlowOutsideItsRegulatorRangeIsAlarm50) {
  // Mould 1 sets 110 g/s on component 1 (head 1), mould 3 150 g/s on component 4 (head 2);
  // only the head of shot 1 is checked.
  struct Case {
    int component;
    uint16_t position;
    CycleStep next;
  };
  for (const Case c : {Case{1, 1, CycleStep::Storing}, Case{4, 3, CycleStep::Storing},
                       Case{4, 1, CycleStep::WaitForMkOpen}}) {
    SCOPED_TRACE(c.component * 10 + c.position);
    for (int k = 1; k <= 6; ++k)
      services::ServoParameters.Components[k].MaximumFlow = Real6(k == c.component ? 100 : 400);
    IdleEntry();
    ClearErrorBuffer();
    PlcPosition(c.position);
    EXPECT_EQ(CycleStart(), c.next);
    EXPECT_EQ(ErrorBuffer.ErrorCodes[0], c.next == CycleStep::Storing ? 50 : 0);
  }
}

TEST_F(CycleStartTest, APresetOfFewerThan200CountsGivesTheCycleUp) {
  // Mould 3 (head 2) at 0.025 s: with head 2's preset correction the timer gets 0.0199 s, 199
  // counts, or 0.0201 s.
  services::MouldRecordOf(3, 1, services::MouldPages).Shot1.SetShotTime = Real6(0.025);
  for (const double correction : {-0.0051, -0.0049}) {
    SCOPED_TRACE(correction);
    services::SystemRecord.HeadPresetCorrection[1] = Real6(0);
    services::SystemRecord.HeadPresetCorrection[2] = Real6(correction);
    IdleEntry();
    PlcPosition(3);
    const CycleStep next = CycleStart();
    EXPECT_EQ(machine::PresetCount, correction < -0.005 ? 199 : 201);
    EXPECT_EQ(next, correction < -0.005 ? CycleStep::Reset : CycleStep::WaitForMkOpen);
    EXPECT_EQ(CycleEngaged, correction < -0.005 ? 1 : 0);
  }
}

TEST_F(CycleStartTest, TheBarcodeTelegramSelectsTheTexts) {
  services::ConfigRecord.BarcodeFromPlc = 1;
  BarcodeIndices.Fill(0);
  auto& block = plant->plc.DataBlock(12);
  const std::string digits = "120103";  // indices 2, 1, 10, 30
  for (int i = 0; i < 6; ++i) block[60 + i] = static_cast<uint8_t>(digits[i]);
  PlcPosition(1);
  EXPECT_EQ(CycleStart(), CycleStep::WaitForMkOpen);
  EXPECT_EQ(BarcodeIndices[1], 2);
  EXPECT_EQ(BarcodeIndices[2], 1);
  EXPECT_EQ(BarcodeIndices[3], 10);
  EXPECT_EQ(BarcodeIndices[4], 30);
  std::vector<PlcTelegram> t = Telegrams();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[1].block, 12);
  EXPECT_EQ(t[1].word, 30);
  EXPECT_EQ(t[1].words, 3);
  // Index 2 (list 2, "Sport") is shown; indices above 20 select no text.
  EXPECT_TRUE(testsupport::ScreenContains("Beige Sport"));
}

TEST_F(CycleStartTest, TheIdleEntryClearsTheCycleMarksAndTheStartOfTheTransmitBuffer) {
  for (int i = 0; i < 64; ++i) machine::PlcTransmitBuffer[i] = 0xAA;
  EndedByAlarm = 1;
  ClosingAborted = 1;
  CycleEngaged = 1;
  IdleEntry();
  for (int i = 0; i < 64; ++i) EXPECT_EQ(machine::PlcTransmitBuffer[i], i < 12 ? 0 : 0xAA) << i;
  EXPECT_EQ(EndedByAlarm, 0);
  EXPECT_EQ(ClosingAborted, 0);
  EXPECT_EQ(CycleEngaged, 0);
}

TEST(BarcodeIndices, ABadByteKeepsTheIndex) {
  struct Case {
    std::string bytes;
    uint8_t i1, i2, i3, i4;
  };
  const Case cases[] = {
      {"000000", 0, 0, 0, 0},
      {"987654", 8, 9, 67, 45},
      // A byte below "0" keeps its index (all start at 5 here).
      {"/1 2\x01\x02", 1, 5, 5, 5},
      // Above "9": a value that fits a byte is taken, one that does not is kept.
      {"\x3A\x3A\xFF\x3A\x3A\xFF", 10, 10, 5, 5},
      {"::::::", 10, 10, 110, 110},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    for (int i = 1; i <= 4; ++i) BarcodeIndices[i] = 5;
    for (int i = 0; i < 6; ++i) machine::PlcReceiveBuffer[i] = static_cast<uint8_t>(c.bytes[i]);
    TakeBarcodeIndices();
    EXPECT_EQ(BarcodeIndices[1], c.i1);
    EXPECT_EQ(BarcodeIndices[2], c.i2);
    EXPECT_EQ(BarcodeIndices[3], c.i3);
    EXPECT_EQ(BarcodeIndices[4], c.i4);
  }
}

TEST(RobotTelegram, TenfoldValuesRoundAwayFromZeroAndSaturate) {
  struct Case {
    double value;
    uint16_t word;
  };
  const Case cases[] = {
      {45.0, 450},      {2.25, 23},        {-2.25, 0xFFE9},   {0.04, 0},      {6553.5, 0xFFFF},
      {7000.0, 0xFFFF}, {-3276.8, 0x8000}, {-5000.0, 0x8000}, {1e30, 0xFFFF}, {-3276.7, 0x8001},
  };
  for (const Case& c : cases) EXPECT_EQ(TenfoldWord(Real6(c.value)), c.word) << c.value;
}

// The idle pass on the plant.
class IdlePassTest : public CycleStartTest {};

TEST_F(IdlePassTest, AStrobeStartsTheCycleOncePerActivation) {
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(testsupport::RowText(25, 1, 18), "Waiting for strobe");
  plant->dosingMachine.SetStrobe(true);
  EXPECT_EQ(IdlePass(), CycleStep::Start);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  plant->dosingMachine.SetStrobe(false);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  plant->dosingMachine.SetStrobe(true);
  EXPECT_EQ(IdlePass(), CycleStep::Start);
}

TEST_F(IdlePassTest, PageRequestsArePushedAsTheirKeys) {
  // F3 is always served, and the request reset; the page then waits for its key.
  PageRequest = 2;
  EXPECT_THROW(IdlePass(), platform::KeyScriptExhausted);
  EXPECT_EQ(PageRequest, 0);
  JournalEntry e;
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(e.Number, kEventErrorBufferPage);
  EXPECT_EQ(e.Flag, 1);
  // A refused F4 page keeps the request, so every pass tries again (and sets the clock).
  services::ConfigRecord.PlcDisplayPage = 1;
  AccessLock = 1;
  PageRequest = 1;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(PageRequest, 1);
  EXPECT_FALSE(platform::kit::KeyPressed());
  AccessLock = 0;
  // The machine's open request closes the page as soon as it opens.
  plant->dosingMachine.SetOpenRequest(1, true);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  plant->dosingMachine.SetOpenRequest(1, false);
  EXPECT_EQ(PageRequest, 0);
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(e.Number, kEventPlcPage);
  EXPECT_EQ(e.Flag, 0);
}

TEST_F(IdlePassTest, TheIdleAlarmFiresOnceUntilAShotAnswersIt) {
  services::ConfigRecord.IdleAlarmOn = 1;
  services::ConfigRecord.IdleAlarmSeconds = 2;
  IdleAlarmRaised = 0;
  IdleAlarmStart = platform::kit::TimeMs();
  const uint16_t before = JournalCount();
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(JournalCount(), before);
  platform::kit::Delay(2100);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(JournalCount(), before + 1);
  JournalEntry e;
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(e.Number, kEventIdleAlarm);
  EXPECT_EQ(e.Flag, 1);
  EXPECT_EQ(IdleAlarmRaised, 1);
}

// Flow-counter card 1 behind a probe that passes every access on to the card and, once
// the card's input byte has been read, makes the change given: the machine changing an
// input between two steps of a pass.
class ChangeAfterFirstInputRead : public platform::BusDevice {
 public:
  ChangeAfterFirstInputRead(sim::FlowCardModel& card, std::function<void()> change)
      : card_(card), change_(std::move(change)) {}
  uint8_t Read(uint32_t address) override {
    const uint8_t value = card_.Read(address);
    if (address == card_.Segment() * 16u + machine::kFlowCardInputOffset && change_) {
      const std::function<void()> change = std::move(change_);
      change_ = nullptr;
      change();
    }
    return value;
  }
  void Write(uint32_t address, uint8_t value) override { card_.Write(address, value); }

 private:
  sim::FlowCardModel& card_;
  std::function<void()> change_;
};

TEST_F(IdlePassTest, EachStepReadsTheMeasuringAllowedInputItself) {
  // The input changes right after the pass took it as activity (or not): the measuring step
  // reads it again and measures (the analog cards converted) or not by what it reads.
  for (const bool allowedFirst : {true, false}) {
    SCOPED_TRACE(allowedFirst);
    plant->dosingMachine.SetMeasuringAllowed(allowedFirst);
    ChangeAfterFirstInputRead probe(plant->flowCard1, [this, allowedFirst] {
      plant->dosingMachine.SetMeasuringAllowed(!allowedFirst);
    });
    const platform::BusRegistration over =
        Pc().bus.RegisterWindow(sim::kFlowCard1Segment, sim::FlowCardModel::kWindowSize, &probe);
    const int32_t lastActivity = platform::kit::CurrentTime() - 100;  // idle time 600 s
    IdleTimer = lastActivity;
    Pc().bus.StartTrace();
    EXPECT_EQ(IdlePass(), CycleStep::Idle);
    const std::vector<std::string> trace = TraceLines();
    const bool measured = std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
      return line.rfind("out 0300 ", 0) == 0;
    });
    EXPECT_EQ(IdleTimer != lastActivity, allowedFirst);
    EXPECT_EQ(measured, !allowedFirst);
  }
}

TEST_F(IdlePassTest, TheIdleTimeCountsFromTheLastActivityAndLogsTheUserOut) {
  services::ConfigRecord.IdleTimeSeconds = 5;
  services::UserTable[2].Name = "Hansen";
  SetUserCode(services::UserTable[2], 2, "4711");
  ASSERT_TRUE(LogIn("4711"));
  IdleTimer = platform::kit::CurrentTime();
  plant->dosingMachine.SetMeasuringAllowed(true);
  platform::kit::Delay(6000);
  // Measuring allowed is activity.
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(services::CurrentUser, 2);
  plant->dosingMachine.SetMeasuringAllowed(false);
  platform::kit::Delay(6000);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(services::CurrentUser, 0);
  EXPECT_EQ(AccessLock, 1);
  EXPECT_EQ(IULog().NextSlot, 2);
  EXPECT_EQ(IULog().Slots[1].Kind, kIULogOutIdle);
  EXPECT_EQ(IULog().Slots[1].User, 2);
  // The idle time counts afresh from the log-out: a user logged in again stays.
  ASSERT_TRUE(LogIn("4711"));
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_EQ(services::CurrentUser, 2);
}

TEST_F(IdlePassTest, WithoutMeasuringAHeadWhoseInput7IsOffHasItsSetPointsReset) {
  // Mould 4 puts out set flows on both heads (components 1, 2 and 4, 5).
  for (int head = 1; head <= 2; ++head)
    services::ServoParameters.Components[3 * head - 2].DacAfterReset = 7;
  for (const int kept : {1, 2}) {
    SCOPED_TRACE(kept);
    CurrentMould = 4;
    machine::AssignHeadsToShots();
    machine::StartSetPoints();
    const uint16_t before = plant->dacBoards.Output(3 * kept - 3);
    ASSERT_NE(before, 7);
    plant->dosingMachine.SetMeasuringAllowed(false);
    plant->dosingMachine.SetHeadInput7(kept, true);
    plant->dosingMachine.SetHeadInput7(3 - kept, false);
    EXPECT_EQ(IdlePass(), CycleStep::Idle);
    EXPECT_EQ(plant->dacBoards.Output(3 * kept - 3), before);
    EXPECT_EQ(plant->dacBoards.Output(3 * (3 - kept) - 3), 7);
  }
}

TEST_F(IdlePassTest, OutputFiveComesBackAfterAStopRequestAndAfterTheWarningWindow) {
  const auto output5 = [this] { return (plant->dosingMachine.FlowCardOutput(1) & 0x20) != 0; };
  // The machine's stop request (card 1 input 6) held and released while the strobe is off.
  machine::SetFlowCardOutput5(false);
  plant->dosingMachine.SetFlowCardInput(1, 6, true);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  plant->dosingMachine.SetFlowCardInput(1, 6, false);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_TRUE(output5());
  // The warning window, while the machine asks for it (input 4) with output 3 on; output 5
  // is off while it is shown.
  machine::SetFlowCardOutput3(true);
  plant->dosingMachine.SetFlowCardInput(1, 4, true);
  plant->dosingMachine.At(Pc().clock.Now() + 500 * platform::kNsPerMs,
                          [this] { plant->dosingMachine.SetFlowCardInput(1, 4, false); });
  Pc().bus.StartTrace();
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  EXPECT_TRUE(output5());
  // Off for the window: a write of card 1's outputs with bit 5 clear.
  const std::vector<std::string> trace = TraceLines();
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
    return line.rfind("memw D800:0400 ", 0) == 0 &&
           !(std::stoi(line.substr(15), nullptr, 16) & 0x20);
  }));
}

TEST_F(IdlePassTest, ThePassTicksThePlcEventImages) {
  SystemEventTick(1);
  services::PlcConfigRecord.Bytes[0] = 13;
  services::PlcConfigRecord.Bytes[1] = 4;
  plant->plc.PlaceEventImages(13, 4);
  plant->plc.SetFaultBit(3, true);
  EXPECT_EQ(IdlePass(), CycleStep::Idle);
  ASSERT_EQ(machine::PlcEventIndex, 1);
  EXPECT_EQ(machine::PlcEventRing[0].Code, 1003);
}

}  // namespace
