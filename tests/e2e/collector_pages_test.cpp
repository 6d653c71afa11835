// The collector's pages in a whole run: each page, left with Esc (the editor ends by
// itself), gives back the process screen it was opened from, as it stood before.
#include <gtest/gtest.h>

#include <string>

#include "cycle/event_journal.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/screen_text.h"

namespace {

class CollectorPagesTest : public testsupport::CollectorRunTest {
 protected:
  CollectorPagesTest() { extraSettings_["PROGRAM_ED_EXE"] = EXECPROBE_PATH; }
  void SetUp() override {
    CollectorRunTest::SetUp();
    // The F4 page is there (byte 225 of "Config.dat"); the sample's PLC is configured.
    std::string config = ReadFile("CONFIG.DAT");
    config[225] = 1;
    WriteFile("CONFIG.DAT", config);
  }
  // The screen after the keys, the clock and date row left out; the run idles on. A key
  // that comes just after the idle pass looked for one goes to the quit test, which drops
  // it; so the key of a page is typed twice, and the page drops the second.
  std::string ScreenAfter(const std::string& keys) {
    EXPECT_EQ(RunCollector("+2s " + keys, {}, 3'600'000'000'000), -1) << keys;
    std::string dump = testsupport::ScreenDump();
    return dump.substr(dump.find('\n') + 1);
  }
  // The journal holds the end of the page.
  bool Journalled(uint16_t number) {
    for (uint16_t back = 0; back < cycle::JournalCount(); ++back) {
      cycle::JournalEntry e;
      if (cycle::ReadJournalEntry(back, e) && e.Number == number && e.Flag == 0) return true;
    }
    return false;
  }
};

TEST_F(CollectorPagesTest, EveryPageGivesBackTheProcessScreen) {
  const std::string before = ScreenAfter("x");  // a key without an action
  ASSERT_NE(before.find("Position number"), std::string::npos);
  ASSERT_NE(before.find("Waiting for strobe"), std::string::npos);
  struct Page {
    const char* keys;
    uint16_t event;
  };
  for (const Page& p :
       {Page{"F3 F3 +1s Esc", 54}, Page{"F4 F4 +1500ms Esc", 53}, Page{"Ctrl-L Ctrl-L +1s Esc", 52},
        Page{"F7 F7", 55}, Page{"Ctrl-G Ctrl-G +1s Esc", 59}}) {
    SCOPED_TRACE(p.keys);
    EXPECT_EQ(ScreenAfter(p.keys), before);
    EXPECT_TRUE(Journalled(p.event));
  }
}

}  // namespace
