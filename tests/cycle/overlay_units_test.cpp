// The event journal (its file, the ring, a restart, a foreign file, the PLC scans of the idle
// tick), the error-buffer unit (faulty-shot handler, the page with its texts, the stop test)
// and the warning unit (report, signal, the acknowledged report window).
#include "cycle/overlay_units.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "machine/flow_cards.h"
#include "machine/plc_values.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/speaker.h"
#include "services/variant.h"
#include "sim/plant.h"
#include "tests/support/plant_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

using platform::kit::kKeyEsc;
// The header takes one 24-byte slot like an event does, so 4000 events make 4001 slots, 96,024
// bytes. The file has this size from its creation on and never grows.
constexpr std::size_t kJournalBytes = 4001 * 24;

// Takes ints so that values above 0x7F can be listed without a cast, and builds the string byte by
// byte because zeros inside a string literal would end it.
std::string Bytes(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s.push_back(static_cast<char>(b));
  return s;
}

class EventJournalTest : public testsupport::PcTest {};

TEST_F(EventJournalTest, AnEventGoesWithDateAndTimeIntoTheNextSlotOfTheFile) {
  SystemEventTick(1);
  // Header layout, low byte first: the four signature characters, the ring size (0x0FA0 = 4000) in
  // two bytes, the next slot in two and the event count in four. The rest of a new file is zero.
  ASSERT_EQ(ReadFile("EVENTLOG.DAT"), Bytes({'E', 'V', 'J', '1', 0xA0, 0x0F, 0, 0, 0, 0, 0, 0}) +
                                          std::string(kJournalBytes - 12, '\0'));
  RecordSystemEvent(1, 60, 0, "System");
  // A negative value with flag 0 shows that the value is stored as four signed bytes: -2 becomes
  // FE FF FF FF.
  RecordSystemEvent(0, 54, -2, "System");

  const std::string file = ReadFile("EVENTLOG.DAT");
  ASSERT_EQ(file.size(), kJournalBytes);
  EXPECT_EQ(file.substr(0, 24),
            Bytes({'E', 'V', 'J', '1', 0xA0, 0x0F, 2, 0, 2, 0, 0, 0}) + std::string(12, '\0'));
  const uint16_t day = platform::kit::DMYtoDate(2, 3, 2026);
  const std::string dayBytes = Bytes({day & 0xFF, day >> 8});
  const std::string source = Bytes({6, 'S', 'y', 's', 't', 'e', 'm', 0, 0, 0});
  // An event starts with its number (two bytes), the flag, a zero byte and the day (two bytes).
  // The time follows at offset 6, the value at 10 and the source at 14 as a length byte with nine
  // characters, which fills the 24 bytes. The time is left out of the comparison because the clock
  // runs on.
  EXPECT_EQ(file.substr(24, 6), Bytes({60, 0, 1, 0}) + dayBytes);
  EXPECT_EQ(file.substr(34, 14), Bytes({0, 0, 0, 0}) + source);
  EXPECT_EQ(file.substr(48, 6), Bytes({54, 0, 0, 0}) + dayBytes);
  EXPECT_EQ(file.substr(58, 14), Bytes({0xFE, 0xFF, 0xFF, 0xFF}) + source);
  // The first event's time sits at 24 + 6 = 30. It is in milliseconds since midnight, and only the
  // second after 08:00 is asked for, so the test does not depend on how long the calls take.
  int32_t ms = 0;
  std::memcpy(&ms, file.data() + 30, 4);
  EXPECT_GE(ms, 8 * 3600 * 1000);
  EXPECT_LT(ms, 8 * 3600 * 1000 + 1000);
  EXPECT_EQ(file.substr(72), std::string(kJournalBytes - 72, '\0'));
}

TEST_F(EventJournalTest, TheJournalSurvivesARestartAndKeepsTheLast4000Events) {
  SystemEventTick(1);
  // Number and value both rise with i, so an entry read back tells which event it was: number 53
  // with value 2 is the third.
  for (int i = 0; i < 3; ++i) RecordSystemEvent(1, static_cast<uint16_t>(51 + i), i, "System");
  Restart();
  EXPECT_EQ(JournalCount(), 3);
  JournalEntry e{};
  // Entries are counted back from the newest: 0 is the last event, and with three events 2 is the
  // oldest and 3 does not exist.
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(e.Number, 53);
  EXPECT_EQ(testsupport::Copy(e.Value), 2);
  EXPECT_EQ(e.Source.view(), "System");
  ASSERT_TRUE(ReadJournalEntry(2, e));
  EXPECT_EQ(e.Number, 51);
  EXPECT_FALSE(ReadJournalEntry(3, e));

  SystemEventTick(1);
  // With the three from before the restart this makes 4002 events, values 0 to 4001. The ring
  // holds 4000, so values 2 to 4001 remain, and the oldest left is number 53 from the first run.
  for (int i = 3; i < 4002; ++i) RecordSystemEvent(0, 55, i, "System");
  EXPECT_EQ(JournalCount(), 4000);
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(testsupport::Copy(e.Value), 4001);
  ASSERT_TRUE(ReadJournalEntry(3999, e));
  EXPECT_EQ(testsupport::Copy(e.Value), 2);  // events 0 and 1 were overwritten
  EXPECT_EQ(e.Number, 53);
  EXPECT_FALSE(ReadJournalEntry(4000, e));
  const std::string file = ReadFile("EVENTLOG.DAT");
  EXPECT_EQ(file.size(), kJournalBytes);
  // The count in the header goes on past the ring size (0x0FA2 = 4002) while JournalCount stops at
  // 4000. The next slot is 4002 - 4000 = 2.
  EXPECT_EQ(file.substr(6, 6), Bytes({2, 0, 0xA2, 0x0F, 0, 0}));  // next slot 2, 4002 events
}

TEST_F(EventJournalTest, AForeignFileIsKeptAsideAndANewJournalStarts) {
  WriteFile("EVENTLOG.DAT", "not a journal");
  SystemEventTick(1);
  EXPECT_EQ(ReadFile("EVENTLOG.OLD"), "not a journal");
  EXPECT_EQ(ReadFile("EVENTLOG.DAT").size(), kJournalBytes);
  EXPECT_EQ(JournalCount(), 0);

  // A journal of another ring size is not taken either; the file set aside before stays and
  // this one takes the next free name.
  std::string other = ReadFile("EVENTLOG.DAT");
  // Byte 4 is the low byte of the ring size, which becomes 0x0F10 = 3856. Signature and file
  // length still fit, so the ring size alone has to make the file foreign.
  other[4] = 0x10;
  WriteFile("EVENTLOG.DAT", other);
  WriteFile("EVENTLOG.O01", "kept by hand");
  Restart();
  // No SystemEventTick comes between Restart and this call: recording an event must also set the
  // foreign file aside and start a new journal by itself.
  RecordSystemEvent(1, 60, 0, "System");
  EXPECT_EQ(ReadFile("EVENTLOG.OLD"), "not a journal");
  EXPECT_EQ(ReadFile("EVENTLOG.O01"), "kept by hand");
  EXPECT_EQ(ReadFile("EVENTLOG.O02"), other);
  EXPECT_EQ(JournalCount(), 1);
}

TEST_F(EventJournalTest, AForeignFileWithNoFreeNameLeftStaysAsItIs) {
  WriteFile("EVENTLOG.OLD", "old");
  // Adding 100 and dropping the first digit gives two digits: 1 becomes 101 and then "01". With
  // EVENTLOG.OLD, all 100 names are now taken.
  for (int n = 1; n <= 99; ++n) WriteFile("EVENTLOG.O" + std::to_string(100 + n).substr(1), "o");
  WriteFile("EVENTLOG.DAT", "foreign");
  SystemEventTick(1);
  // With nowhere to move the foreign file, the event is dropped rather than written over
  // somebody's data, and the journal counts as empty.
  RecordSystemEvent(1, 60, 0, "System");
  EXPECT_EQ(ReadFile("EVENTLOG.DAT"), "foreign");
  EXPECT_EQ(ReadFile("EVENTLOG.OLD"), "old");
  EXPECT_EQ(ReadFile("EVENTLOG.O99"), "o");
  EXPECT_EQ(JournalCount(), 0);
}

TEST_F(EventJournalTest, AJournalThatCannotBeOpenedNowKeepsItsHistory) {
  SystemEventTick(1);
  RecordSystemEvent(1, 60, 0, "System");
  // Only the next open fails. A file that exists but cannot be opened must not be treated as
  // foreign or absent, or one passing DOS error would cost the whole history.
  platform::dos::FailNth(platform::dos::DosOp::Open, 1, platform::dos::kTooManyOpenFiles);
  RecordSystemEvent(1, 54, 0, "System");  // lost
  RecordSystemEvent(0, 54, 0, "System");
  EXPECT_EQ(JournalCount(), 2);
  JournalEntry e{};
  ASSERT_TRUE(ReadJournalEntry(1, e));
  EXPECT_EQ(e.Number, 60);

  // The same at start-up: the file is neither replaced nor set aside.
  Restart();
  platform::dos::FailNth(platform::dos::DosOp::Open, 1, platform::dos::kAccessDenied);
  SystemEventTick(1);
  EXPECT_FALSE(FileExists("EVENTLOG.OLD"));
  EXPECT_EQ(JournalCount(), 2);
}

TEST_F(EventJournalTest, AJournalRemovedWhileRunningStartsAgain) {
  SystemEventTick(1);
  RecordSystemEvent(1, 60, 0, "System");
  std::filesystem::remove(workDir() / "EVENTLOG.DAT");
  // The file is gone by now, so this event has to create a new one. The count of 1 shows that
  // nothing of the old journal is carried over from memory.
  RecordSystemEvent(1, 54, 0, "System");
  EXPECT_EQ(JournalCount(), 1);
  JournalEntry e{};
  ASSERT_TRUE(ReadJournalEntry(0, e));
  EXPECT_EQ(e.Number, 54);
}

TEST_F(EventJournalTest, TheIdleTickScansThePlcBitsOnlyWhenNewImagesCame) {
  SystemEventTick(1);
  ClearErrorBuffer();
  // Bits count from 1 across the bytes, and the code is 1000 plus the bit for a fault, 2000 plus
  // the bit for a message. Mask 0x02 in byte 1 is bit 8 + 2 = 10, hence 2010.
  machine::PlcFaultBits[0] = 0x01;    // fault bit 1
  machine::PlcMessageBits[1] = 0x02;  // message bit 10
  SystemEventTick(0);
  EXPECT_EQ(machine::PlcEventIndex, 0);
  // The flag is the request for a scan, and the tick clears it. Faults are scanned before
  // messages, which fixes the order of the two codes in the ring and in the error buffer.
  machine::PlcEventImagesReceived = true;
  SystemEventTick(0);
  EXPECT_FALSE(machine::PlcEventImagesReceived);
  EXPECT_EQ(machine::PlcEventIndex, 2);
  EXPECT_EQ(machine::PlcEventRing[0].Code, 1001);
  EXPECT_EQ(machine::PlcEventRing[1].Code, 2010);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[0], 1001);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[1], 2010);
}

class ErrorBufferUnitTest : public testsupport::PlantTest {
 protected:
  void SetUp() override {
    PlantTest::SetUp();
    machine::InitFlowCards();
  }
  void WriteErrText() {
    // The heading line has no number in front, so it belongs to no code, not even to code 0, which
    // is asked for below.
    WriteFile("ErrText.dat",
              " Error texts of the plant\r\n"
              "5    Flow component 3 too high\r\n"
              "49   Position without mould\r\n"
              "1003 PLC: oil pressure low\r\n"
              "2001 PLC: door open\r\n"
              "300  Code above a byte\r\n");
  }
};

TEST_F(ErrorBufferUnitTest, TextsOfEveryCodeWithoutABox) {
  std::string text;
  EXPECT_FALSE(FindErrorText(5, text));  // no file: no box, no Esc pushed back
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
  EXPECT_FALSE(testsupport::ScreenContains("SystemError"));
  WriteErrText();
  for (auto [code, expected] : {std::pair<uint16_t, const char*>{5, "Flow component 3 too high"},
                                {1003, "PLC: oil pressure low"},
                                {2001, "PLC: door open"},
                                {300, "Code above a byte"}}) {
    ASSERT_TRUE(FindErrorText(code, text)) << code;
    EXPECT_EQ(text, expected);
  }
  EXPECT_FALSE(FindErrorText(1004, text));
  EXPECT_FALSE(FindErrorText(0, text));
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(ErrorBufferUnitTest, TheFaultyShotHandlerKeepsTheCodesAndLeavesTheBuffer) {
  ClearErrorBuffer();
  AddError(49);
  AddError(1003);
  // The handler takes no arguments: mould and shot come from these globals, so they must be set
  // before the call.
  CurrentMould = 17;
  CurrentShot = 2;
  HandleFaultyShot();
  EXPECT_EQ(ErrorBuffer.ErrorCodes[0], 49);
  EXPECT_EQ(ErrorBuffer.ErrorCodes[1], 1003);
  EXPECT_EQ(ErrorBuffer.ErrorCount, 2);
  EXPECT_TRUE(ErrorBuffer.ErrorInShot);
  EXPECT_TRUE(LastFaultyShot.Present);
  EXPECT_EQ(LastFaultyShot.CodeCount, 2);
  EXPECT_EQ(LastFaultyShot.Codes[1], 1003);
  EXPECT_EQ(LastFaultyShot.Mould, 17);
  EXPECT_EQ(LastFaultyShot.Shot, 2);
  EXPECT_EQ(FaultyShotCount, 1u);
  EXPECT_EQ(Pc().speaker->Tones().size(), 1u);

  // A full buffer: all 51 codes are kept.
  ClearErrorBuffer();
  // Sixty codes go into 51 places. The last place holds 60 and not 51, so the newest code is still
  // there when the buffer overflows.
  for (uint16_t c = 1; c <= 60; ++c) AddError(c);
  HandleFaultyShot();
  EXPECT_EQ(LastFaultyShot.CodeCount, 51);
  EXPECT_EQ(LastFaultyShot.Codes[50], 60);
  EXPECT_EQ(FaultyShotCount, 2u);
}

TEST_F(ErrorBufferUnitTest, ThePageShowsTheLastFaultyShotAndThePlcEventsThenRestoresTheScreen) {
  WriteErrText();
  platform::kit::FastWrite("process screen", 5, 10, 0x0F);
  const std::string before = testsupport::ScreenDump();
  ClearErrorBuffer();
  AddError(49);
  AddError(1003);
  CurrentMould = 17;
  CurrentShot = 1;
  HandleFaultyShot();
  // Mask 0x04 is bit 3, code 1003. Each scan reports changes only: setting the bit gives "came",
  // and the scan after it is cleared gives "went".
  machine::PlcFaultBits[0] = 0x04;
  machine::ScanPlcFaultBits();
  machine::PlcMessageBits[0] = 0x01;
  machine::ScanPlcMessageBits();
  machine::PlcFaultBits[0] = 0;
  machine::ScanPlcFaultBits();

  // Without a key the page waits; the screen shows it.
  EXPECT_THROW(ShowErrorBufferPage(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("Error buffer"));
  EXPECT_TRUE(testsupport::ScreenContains("Last faulty shot 02/03/2026 08:00:"));
  EXPECT_TRUE(testsupport::ScreenContains("Mould 17  Shot 1"));
  EXPECT_TRUE(testsupport::ScreenContains("    49  Position without mould"));
  EXPECT_TRUE(testsupport::ScreenContains("  1003  PLC: oil pressure low"));
  EXPECT_TRUE(testsupport::ScreenContains("Faulty shots since the start: 1"));
  // Newest first: bit 3 went, message bit 1 came, bit 3 came.
  int row1 = 0, row2 = 0, row3 = 0, column = 0;
  ASSERT_TRUE(testsupport::FindText("1003 went  PLC: oil pressure low", row1, column));
  ASSERT_TRUE(testsupport::FindText("2001 came  PLC: door open", row2, column));
  ASSERT_TRUE(testsupport::FindText("1003 came  PLC: oil pressure low", row3, column));
  EXPECT_LT(row1, row2);
  EXPECT_LT(row2, row3);
  // The exception left the page's window open. It has to go before the second call, or the
  // comparison with the earlier screen and the window count of 0 would fail.
  platform::kit::EraseTopWindow();

  Pc().keyboard->Push(0x1E61);  // other keys do not close the page
  Pc().keyboard->Push(kKeyEsc);
  ShowErrorBufferPage();
  EXPECT_EQ(testsupport::ScreenDump(), before);
  EXPECT_EQ(platform::kit::WindowsShown(), 0);
}

TEST_F(ErrorBufferUnitTest, ThePageWithoutAFaultyShotOrEventsAndWithoutTexts) {
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_THROW(ShowErrorBufferPage(), platform::KeyScriptExhausted);
  services::ProgramVariant = services::Variant::English;
  EXPECT_TRUE(testsupport::ScreenContains("Buffer de alarmas"));
  EXPECT_TRUE(testsupport::ScreenContains("Ningun disparo defectuoso desde el arranque"));
  EXPECT_TRUE(testsupport::ScreenContains("Ningun evento PLC"));
  platform::kit::EraseTopWindow();

  ClearErrorBuffer();
  // This test writes no ErrText.dat, so the page must still list the code, with a substitute for
  // its text.
  AddError(7);
  HandleFaultyShot();
  EXPECT_THROW(ShowErrorBufferPage(), platform::KeyScriptExhausted);
  EXPECT_TRUE(testsupport::ScreenContains("     7  (no text)"));
  EXPECT_TRUE(testsupport::ScreenContains("No PLC event"));
}

TEST_F(ErrorBufferUnitTest, TheStopTestLatchesTheStopInputUntilItIsAcknowledged) {
  SystemEventTick(1);
  sim::DosingMachine& m = plant->dosingMachine;
  EXPECT_FALSE(StopRequested(1, 1));
  EXPECT_FALSE(StopRequested(0, 1));

  // Pressed briefly during the pause before shot 2: seen there, kept for the idle loop.
  m.SetFlowCardInput(1, 6, true);
  // The first argument is 1 within a cycle and 0 in idle; the second acknowledges. Seeing the
  // input once sets the latch, so the request outlives the release of the button.
  EXPECT_TRUE(StopRequested(1, 0));
  m.SetFlowCardInput(1, 6, false);
  EXPECT_TRUE(StopRequested(1, 0));
  EXPECT_TRUE(StopRequested(0, 0));  // (0, 0) acknowledges nothing
  EXPECT_TRUE(StopRequested(0, 1));  // released: the idle loop switches output 5 on
  EXPECT_FALSE(StopRequested(0, 1));
  EXPECT_FALSE(StopLatched);

  // Held in idle: no True until it is released; in the wait for MK open it ends the cycle.
  m.SetFlowCardInput(1, 6, true);
  EXPECT_FALSE(StopRequested(0, 1));
  EXPECT_TRUE(StopRequested(1, 1));
  EXPECT_FALSE(StopLatched);
  m.SetFlowCardInput(1, 6, false);
  EXPECT_FALSE(StopRequested(0, 1));

  // Each request is journalled: seen (flag 1) and acknowledged (flag 0).
  ASSERT_EQ(JournalCount(), 4);
  // Two presses give four entries. The repeated calls during the first press add none, so polling
  // does not fill the journal.
  const uint8_t flags[] = {0, 1, 0, 1};  // newest first
  for (uint16_t back = 0; back < 4; ++back) {
    JournalEntry e{};
    ASSERT_TRUE(ReadJournalEntry(back, e));
    EXPECT_EQ(e.Number, 61);
    EXPECT_EQ(e.Flag, flags[back]);
  }
}

class WarningUnitTest : public ErrorBufferUnitTest {};

TEST_F(WarningUnitTest, CodesThatShareABit) {
  // Bit n stands for code n + 1 and, where there is such a code, also for n + 33: bit 4 for 5 and
  // 37, bit 8 for 9 alone. A set bit cannot tell which of the two it was.
  EXPECT_EQ(WarningCodesOfBit(4), (std::vector<uint8_t>{5, 37}));
  EXPECT_EQ(WarningCodesOfBit(14), (std::vector<uint8_t>{15, 47}));
  EXPECT_EQ(WarningCodesOfBit(19), (std::vector<uint8_t>{20, 52}));
  EXPECT_EQ(WarningCodesOfBit(26), (std::vector<uint8_t>{27, 59}));
  EXPECT_EQ(WarningCodesOfBit(8), (std::vector<uint8_t>{9}));
}

TEST_F(WarningUnitTest, AReportSignalsTheMachineAndTheAcknowledgementShowsIt) {
  WriteErrText();
  WarningUnitStart(1);
  CurrentMould = 12;
  LoggedWarningSet = WarningBit(5) | WarningBit(9);
  ReportShotWarnings(1);
  EXPECT_EQ(LoggedWarningSet, WarningBit(5) | WarningBit(9));  // left to the caller
  EXPECT_TRUE(ShotWarningReports[1].Present);
  EXPECT_EQ(ShotWarningReports[1].Mould, 12);
  EXPECT_TRUE(machine::FlowCardOutput3State);
  EXPECT_EQ(plant->dosingMachine.FlowCardOutput(1) & 0x08, 0x08);
  // The signal line counts bits, not codes: two bits are set, although the window later lists
  // three codes, because 5 brings 37 with it.
  EXPECT_EQ(testsupport::RowText(24, 20, 20), "Warnings shot 1: 2  ");
  // Report 4 is the one the window heads with "Total" instead of a shot number.
  LoggedWarningSet = WarningBit(58);
  ReportShotWarnings(4);

  platform::kit::FastWrite("process screen", 5, 10, 0x0F);
  // Only row 5 is compared, since the signal text in row 24 has to disappear with the
  // acknowledgement and a whole screen would differ.
  const std::string before = testsupport::RowText(5);
  // The operator holds the acknowledgement for half a second.
  plant->dosingMachine.SetFlowCardInput(1, 4, true);
  std::string shown;
  const int64_t start = Pc().clock.Now();
  // The window is open only inside WarningIdleCall, so the screen is copied from an event of the
  // simulated machine, 500,000,000 ns after the start. The copy comes before the release, which
  // closes the window.
  plant->dosingMachine.At(start + 500'000'000, [&] {
    shown = testsupport::ScreenDump();
    plant->dosingMachine.SetFlowCardInput(1, 4, false);
  });
  WarningIdleCall();
  EXPECT_NE(shown.find("Warnings"), std::string::npos);
  EXPECT_NE(shown.find("Shot 1 02/03/2026"), std::string::npos);
  EXPECT_NE(shown.find("     5  Flow component 3 too high"), std::string::npos);
  EXPECT_NE(shown.find("    37  (no text)"), std::string::npos);
  EXPECT_NE(shown.find("     9  (no text)"), std::string::npos);
  EXPECT_NE(shown.find("Total 02/03/2026"), std::string::npos);
  EXPECT_NE(shown.find("    58  (no text)"), std::string::npos);
  EXPECT_GE(Pc().clock.Now() - start, 500'000'000);
  EXPECT_LT(Pc().clock.Now() - start, 600'000'000);

  EXPECT_EQ(testsupport::RowText(5), before);
  EXPECT_EQ(platform::kit::WindowsShown(), 0);
  EXPECT_FALSE(machine::FlowCardOutput3State);
  EXPECT_EQ(plant->dosingMachine.FlowCardOutput(1) & 0x08, 0);
  EXPECT_FALSE(ShotWarningReports[1].Present);
  EXPECT_FALSE(ShotWarningReports[4].Present);
  EXPECT_EQ(testsupport::RowText(24, 20, 20), std::string(20, ' '));
}

TEST_F(WarningUnitTest, AnAcknowledgementThatStaysOnEndsTheWindowAfterTenSeconds) {
  WarningUnitStart(1);
  LoggedWarningSet = WarningBit(1);
  ReportShotWarnings(2);
  // The input is never released here, so only the time limit can end the call. The output is
  // switched off all the same, and a stuck input does not hold up the idle loop for good.
  plant->dosingMachine.SetFlowCardInput(1, 4, true);
  const int64_t start = Pc().clock.Now();
  WarningIdleCall();
  EXPECT_GE(Pc().clock.Now() - start, 10'000'000'000);
  EXPECT_LT(Pc().clock.Now() - start, 10'100'000'000);
  EXPECT_FALSE(machine::FlowCardOutput3State);
}

}  // namespace
