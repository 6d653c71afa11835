// The collector's start-up and exit: command line, interrupt hook, heap blocks, start-up
// lines, the 'q' exit and the exit chain.
#include "cycle/collector_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "apps/sample_workdir.h"
#include "cycle/command_line.h"
#include "cycle/cycle_variables.h"
#include "cycle/event_journal.h"
#include "cycle/flow_measurement.h"
#include "cycle/key_dispatcher.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/serial_link.h"
#include "machine/sinec_l1.h"
#include "platform/backend/backend.h"
#include "platform/kit/keys.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/key_buffer.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

using platform::kit::kKeyEnter;
using platform::kit::kKeyQ;
constexpr uint16_t kX = 0x2D78;

class CollectorMainTest : public testsupport::PcTest {
 protected:
  // The collector starts on a working directory that holds every data file, so that the
  // configuration load waits for no Enter.
  void SetUp() override {
    PcTest::SetUp();
    apps::FillSampleWorkDir();
    Restart();
  }
  void StartWith(std::vector<std::string> args, std::map<std::string, std::string> settings = {}) {
    args_ = std::move(args);
    Restart(settings);
  }
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.args = args_;
    o.programPath = "C:\\TROVALD.EXE";
    return o;
  }
  void Keys(std::initializer_list<uint16_t> keys) {
    for (uint16_t k : keys) Pc().keyboard->Push(k);
  }
  // Trace lines of the DAC boards' ports (1300h/1301h, 1380h/1381h).
  static std::vector<std::string> DacLines(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const std::string& l : lines)
      for (const char* port : {" 1300 ", " 1301 ", " 1380 ", " 1381 "})
        if (l.find(port) != std::string::npos) out.push_back(l);
    return out;
  }
  // The journal's entries with the given number and flag.
  int JournalEntries(uint16_t number, uint8_t flag) {
    std::string file = ReadFile(std::string(cycle::kJournalFileName));
    int found = 0;
    for (std::size_t at = sizeof(JournalHeader); at + sizeof(JournalEntry) <= file.size();
         at += sizeof(JournalEntry)) {
      JournalEntry e;
      std::memcpy(&e, file.data() + at, sizeof e);
      if (e.Number == number && e.Flag == flag) ++found;
    }
    return found;
  }
  std::vector<std::string> args_;
};

struct WordCase {
  std::vector<std::string> args;
  uint8_t forWindows, kontor, noPlc;
};

TEST_F(CollectorMainTest, OnlyTheFirstWholeWordCounts) {
  const WordCase cases[] = {
      {{}, 0, 0, 0},         {{"forwindows"}, 1, 0, 0}, {{"FORWINDOWS", "KONTOR"}, 1, 0, 0},
      {{"Kontor"}, 0, 1, 0}, {{"KONTORX"}, 0, 0, 0},    {{"NOPL"}, 0, 0, 0},
      {{"noplc"}, 0, 0, 1},  {{"X", "NOPLC"}, 0, 0, 0},
  };
  for (const WordCase& c : cases) {
    StartWith(c.args);
    ReadCommandLine();
    EXPECT_EQ(ForWindowsFlag, c.forWindows) << (c.args.empty() ? "" : c.args[0]);
    EXPECT_EQ(KontorFlag, c.kontor);
    EXPECT_EQ(NoPlcFlag, c.noPlc);
  }
}

TEST_F(CollectorMainTest, QuitsOnQAfterAnotherKeyAndRunsTheExitChain) {
  platform::FarPointer vectorBefore = platform::GetIntVec(0x0A);
  // Values the start-up must set, made different from them first.
  PlcPageTime = 1234;
  machine::StrobeLatch = true;
  machine::Rk512ErrorCount = 3;
  machine::SinecL1ErrorCount = 4;
  machine::SinecL1ShortCount = 5;
  machine::FlowCardReinitCount = 6;
  ActualValues.Position = 77;
  ActualValues.Pressure[6] = -5;
  machine::PlcReceiveBuffer.Fill(0xAA);
  machine::PlcTransmitBuffer.Fill(0x55);
  Keys({kX, kKeyQ, kKeyEnter});
  Pc().bus.StartTrace(1000000);
  EXPECT_EQ(RunUntilHalt(MainBlock), 0);
  // The process screen replaced the start-up lines; drive D: exists by default.
  EXPECT_TRUE(testsupport::ScreenContains("Position number"));
  EXPECT_FALSE(testsupport::ScreenContains("Drive D:"));
  // The exit chain put vector 0Ah back and the timer into mode 3; IRQ2 stays masked.
  EXPECT_EQ(platform::GetIntVec(0x0A), vectorBefore);
  auto lines = TraceLines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(std::vector<std::string>(lines.end() - 3, lines.end()),
            (std::vector<std::string>{"out 0043 36", "out 0040 00", "out 0040 00"}));
  EXPECT_NE(platform::In8(0x21) & 0x04, 0);
  EXPECT_EQ(CurrentShot, 1);
  EXPECT_EQ(IdleAlarmRaised, 1);
  EXPECT_EQ(PlcPageTime, -4000);
  EXPECT_FALSE(machine::StrobeLatch);
  EXPECT_EQ(machine::Rk512ErrorCount, 0u);
  EXPECT_EQ(machine::SinecL1ErrorCount, 0u);
  EXPECT_EQ(machine::SinecL1ShortCount, 0u);
  EXPECT_EQ(machine::FlowCardReinitCount, 0);
  EXPECT_EQ(ActualValues.Position, 0);
  EXPECT_EQ(ActualValues.Pressure[6], 0);
  for (int i = 0; i < 64; ++i) {
    EXPECT_EQ(machine::PlcReceiveBuffer[i], 0) << i;
    EXPECT_EQ(machine::PlcTransmitBuffer[i], 0) << i;
  }
  EXPECT_NE(machine::FlowCard1OutputShadow & 0x20, 0);  // output 5 on
  EXPECT_EQ(JournalEntries(60, 1), 1);                  // the program start
  // Both DAC boards were set up twice: each set-up opens and closes with 7Ch on 1300h.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "out 1300 7C"), 4);
}

TEST_F(CollectorMainTest, TheInterruptHookSetsBitSixOfBothIoCards) {
  Keys({kX, kKeyQ, kKeyEnter});
  platform::FarPointer before = platform::GetIntVec(0x0A);
  EXPECT_EQ(RunUntilHalt(MainBlock), 0);
  EXPECT_EQ(SavedInt0AVector, before);
  EXPECT_EQ(IoCardIrqCount, 0u);
  // The configuration load left both shadows at EFh (bit 6 already set): start from others.
  machine::IoCard1OutputShadow = 0x0F;
  machine::IoCard2OutputShadow = 0x00;
  Pc().bus.StartTrace();
  IoCardInterrupt();
  EXPECT_EQ(TraceLines(), (std::vector<std::string>{"out 0304 4F", "out 0384 40", "out 0020 20"}));
  EXPECT_EQ(IoCardIrqCount, 1u);
}

TEST_F(CollectorMainTest, ForWindowsLeavesVectorMaskAndDacsAlone) {
  for (const char* word : {"FORWINDOWS", "KONTOR"}) {
    StartWith({word});
    uint8_t maskBefore = platform::In8(0x21);
    platform::FarPointer vectorBefore = platform::GetIntVec(0x0A);
    Keys({kX, kKeyQ, kKeyEnter});
    constexpr std::size_t kLimit = 4000000;
    Pc().bus.StartTrace(kLimit);
    EXPECT_EQ(RunUntilHalt(MainBlock), 0);
    ASSERT_LT(Pc().bus.Trace().size(), kLimit);  // the whole run is in the trace
    EXPECT_EQ(platform::In8(0x21), maskBefore) << word;
    EXPECT_EQ(platform::GetIntVec(0x0A), vectorBefore);
    // Neither a DAC set-up nor a set-point reset: the DAC boards' ports are never touched.
    EXPECT_EQ(DacLines(TraceLines()), std::vector<std::string>{}) << word;
  }
}

TEST_F(CollectorMainTest, QAloneIsTakenByTheDispatcher) {
  // With only 'q' waiting the dispatcher takes it; the collector then waits on.
  Keys({kKeyQ});
  EXPECT_THROW(MainBlock(), platform::KeyScriptExhausted);
}

TEST_F(CollectorMainTest, MissingDriveDIsReportedAndWaitedFor) {
  StartWith({}, {{"DRIVE_D", "none"}});
  EXPECT_THROW(MainBlock(), platform::KeyScriptExhausted);
  EXPECT_EQ(testsupport::RowText(1).substr(0, 20), "English version 1.13");
  EXPECT_EQ(testsupport::RowText(2).substr(0, 51),
            "Drive D: does not exist. Make a hardware reset now.");
  // After Enter the start-up goes on to the idle loop.
  StartWith({}, {{"DRIVE_D", "none"}});
  Keys({kKeyEnter, kX, kKeyQ, kKeyEnter});
  EXPECT_EQ(RunUntilHalt(MainBlock), 0);
}

TEST_F(CollectorMainTest, SpanishVariantWritesNoVersionLine) {
  StartWith({}, {{"DRIVE_D", "none"}});
  services::ProgramVariant = services::Variant::Spanish;
  EXPECT_THROW(MainBlock(), platform::KeyScriptExhausted);
  EXPECT_EQ(testsupport::RowText(1).substr(0, 51),
            "Drive D: no existe haga un reset harware ahora     ");
  EXPECT_FALSE(testsupport::ScreenContains("version"));
}

TEST_F(CollectorMainTest, NoHeapForTheBlocksEndsWithCodeOne) {
  StartWith({}, {{"HEAP", "50000"}});
  Keys({kX, kKeyQ, kKeyEnter});
  EXPECT_EQ(RunUntilHalt(MainBlock), 1);
  EXPECT_TRUE(testsupport::ScreenContains("Not enough memory (Call Kolvex Phone "));
}

}  // namespace
