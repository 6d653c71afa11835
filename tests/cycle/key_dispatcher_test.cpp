// The key dispatcher: what each key runs, its result, the journal entries around the pages,
// flow-counter output 5 around them, and the Esc a system error puts back.
#include "cycle/key_dispatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/config_flags.h"
#include "cycle/config_load.h"
#include "cycle/cycle_variables.h"
#include "cycle/event_journal.h"
#include "cycle/idle_loop.h"
#include "cycle/interactive_units.h"
#include "cycle/page_requests.h"
#include "cycle/process_screen.h"
#include "cycle/setup/users.h"
#include "machine/flow_cards.h"
#include "machine/set_flow_output.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/pc/cmos.h"
#include "platform/pc/key_buffer.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "sim/plant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

using platform::kit::kKeyCtrlG;
using platform::kit::kKeyCtrlL;
using platform::kit::kKeyEsc;
using platform::kit::kKeyF10;
using platform::kit::kKeyF4;
using platform::kit::kKeyF5;
using platform::kit::kKeyF7;
using platform::kit::kKeyQ;

class KeyDispatcherTest : public testsupport::CollectorTest {
 protected:
  // The editor is a program that does nothing.
  KeyDispatcherTest() { extraSettings_["PROGRAM_ED_EXE"] = EXECPROBE_PATH; }
  void SetUp() override {
    CollectorTest::SetUp();
    SystemEventTick(1);
    machine::SetFlowCardOutput5(true);
  }
  // The journal entries since `from` entries were there, oldest first, as "number/flag".
  std::vector<std::string> EventsSince(uint16_t from) {
    std::vector<std::string> out;
    for (int back = JournalCount() - from - 1; back >= 0; --back) {
      JournalEntry e;
      if (ReadJournalEntry(static_cast<uint16_t>(back), e))
        out.push_back(std::to_string(e.Number) + "/" + std::to_string(e.Flag));
    }
    return out;
  }
  // PLC display pages opened so far.
  int PlcPagesOpened() {
    int n = 0;
    for (uint16_t back = 0; back < JournalCount(); ++back) {
      JournalEntry e;
      if (ReadJournalEntry(back, e) && e.Number == kEventPlcPage && e.Flag == 1) ++n;
    }
    return n;
  }
  // Bit 5 of every value written to flow-counter card 1's output byte since the trace began.
  std::string Output5Writes() {
    std::string out;
    for (const std::string& line : TraceLines())
      if (line.rfind("memw D800:0400 ", 0) == 0)
        out += (std::stoi(line.substr(15), nullptr, 16) & 0x20) ? '1' : '0';
    return out;
  }
};

struct KeyCase {
  const char* what;
  uint16_t key;
  bool result;
  std::vector<std::string> events;
  std::string output5;  // bit 5 of card 1's output writes
  bool leftWithEsc;     // the page waits for Esc
};

TEST_F(KeyDispatcherTest, EachKeyRunsItsPageBetweenItsJournalEntries) {
  services::ConfigRecord.ControlLogOn = 1;
  services::ConfigRecord.PlcDisplayPage = 1;
  services::ConfigRecord.F4PageVariant = 1;
  const KeyCase cases[] = {
      {"Ctrl-L", kKeyCtrlL, true, {"52/1", "52/0"}, "01", true},
      // The PLC display page runs with output 5 on.
      {"F4", kKeyF4, false, {"53/1", "53/0"}, "011", true},
      {"F7", kKeyF7, false, {"55/1", "55/0"}, "01", false},
      {"F10", kKeyF10, false, {"58/1", "58/0"}, "01", false},
      {"Ctrl-G", kKeyCtrlG, true, {"59/1", "59/0"}, "01", true},
      {"q is no key of the dispatcher", kKeyQ, false, {}, "", false},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.what);
    const uint16_t before = JournalCount();
    Pc().bus.StartTrace();
    Pc().keyboard->Push(c.key);
    if (c.leftWithEsc) Pc().keyboard->Push(kKeyEsc);
    EXPECT_EQ(KeyDispatcher(), c.result);
    EXPECT_TRUE(Pc().keyboard->Waiting().empty());
    EXPECT_EQ(LastKeyWord, c.key);
    EXPECT_EQ(EventsSince(before), c.events);
    EXPECT_EQ(Output5Writes(), c.output5);
    // The process screen is back as it was.
    EXPECT_TRUE(testsupport::ScreenContains("Position number"));
  }
}

TEST_F(KeyDispatcherTest, KeysWhoseConditionIsNotMetDoNothing) {
  services::ConfigRecord.ControlLogOn = 0;
  services::ConfigRecord.PlcDisplayPage = 2;  // only the value 1 opens the page
  for (uint16_t key : {kKeyCtrlL, kKeyF4}) {
    const uint16_t before = JournalCount();
    Pc().bus.StartTrace();
    Pc().keyboard->Push(key);
    EXPECT_FALSE(KeyDispatcher());
    EXPECT_TRUE(EventsSince(before).empty());
    EXPECT_EQ(Output5Writes(), "");
  }
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(KeyDispatcherTest, ARefusedPlcPageShowsNothingButSetsTheClock) {
  services::ConfigRecord.PlcDisplayPage = 1;
  // A user without the right to the page.
  services::CurrentUser = 2;
  const uint16_t before = JournalCount();
  int clockReads = Pc().cmos->StatusAReads();
  Pc().keyboard->Push(kKeyF4);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_TRUE(EventsSince(before).empty());
  EXPECT_EQ(PlcPagesOpened(), 0);
  // The DOS clock was set from the CMOS clock.
  EXPECT_GT(Pc().cmos->StatusAReads(), clockReads);
  AccessLock = 1;
  services::CurrentUser = 0;
  clockReads = Pc().cmos->StatusAReads();
  Pc().keyboard->Push(kKeyF4);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(PlcPagesOpened(), 0);
  EXPECT_GT(Pc().cmos->StatusAReads(), clockReads);
  AccessLock = 0;
  // A user with the right.
  services::UserTable[1].PlcPageRight = 1;
  services::CurrentUser = 1;
  PlcPageTime = -4000;
  Pc().keyboard->Push(kKeyF4);
  Pc().keyboard->Push(kKeyEsc);  // leaves the page
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(PlcPagesOpened(), 1);
  EXPECT_EQ(PlcPageTime, platform::kit::CurrentTime());
}

// With codes the page stays shut until a user with the right logs in, and shuts again at
// the log-out.
TEST_F(KeyDispatcherTest, F4BeforeAndAfterALogIn) {
  services::ConfigRecord.PlcDisplayPage = 1;
  services::UserTable[4].Name = "Olsen";
  services::UserTable[4].PlcPageRight = 1;
  SetUserCode(services::UserTable[4], 4, "2468");
  ApplyAccessLock();
  Pc().keyboard->Push(kKeyF4);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(PlcPagesOpened(), 0);
  ASSERT_TRUE(LogIn("2468"));
  Pc().keyboard->Push(kKeyF4);
  Pc().keyboard->Push(kKeyEsc);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(PlcPagesOpened(), 1);
  IdleTimeElapsed(1);
  Pc().keyboard->Push(kKeyF4);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(PlcPagesOpened(), 1);
}

TEST_F(KeyDispatcherTest, F5TogglesItsSwitch) {
  F5Switch = 0;
  Pc().keyboard->Push(kKeyF5);
  Pc().keyboard->Push(kKeyF5);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(F5Switch, 1);
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(F5Switch, 0);
}

TEST_F(KeyDispatcherTest, TheEscOfASystemErrorResetsReloadsAndOpensTheSetupMenu) {
  machine::ActiveSetFlows.HeadActive[1] = true;
  services::ConfigRecord.IdleTimeSeconds = 1;  // changed in memory, not on disk
  Pc().keyboard->Push(kKeyEsc);                // the operator's answer to the box
  services::ShowSystemError(2);
  Pc().keyboard->Push(kKeyEsc);  // leaves the setup menu
  IdleTimer = 0;
  EXPECT_TRUE(KeyDispatcher());
  EXPECT_FALSE(machine::ActiveSetFlows.HeadActive[1]);
  EXPECT_EQ(services::ConfigRecord.IdleTimeSeconds, 600);  // read again from "Config.dat"
  EXPECT_TRUE(machine::FlowCard1OutputShadow & 0x20);
  EXPECT_GT(IdleTimer, 0);
  EXPECT_FALSE(platform::kit::KeyPressed());
}

TEST_F(KeyDispatcherTest, AChangedIuLogIsWrittenWithOrWithoutAKey) {
  services::IULogImage->Bytes[0] = 0x5A;
  services::IULogChanged = 1;
  EXPECT_FALSE(KeyDispatcher());
  EXPECT_EQ(services::IULogChanged, 0);
  EXPECT_EQ(static_cast<uint8_t>(ReadFile("IULOG.DAT")[0]), 0x5A);
}

}  // namespace
