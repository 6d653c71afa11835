// Help windows: the results of opening a help file as a table of files, the reader on every
// prefix and on random corruptions of a good file, a topic shown and scrolled, the topic
// index on F1, and the screen beneath coming back.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/kit/crt.h"
#include "platform/kit/help_windows.h"
#include "platform/kit/keys.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

using namespace platform;
using namespace platform::kit;
using testsupport::RowAttrs;
using testsupport::RowText;

constexpr uint8_t kColors[kHelpColorCount] = {0x70, 0x70, 0x2F, 0x5F, 0x3F, 0x74, 0x7E, 0x7A};

// Lines joined with CR LF.
std::string Lines(const std::vector<std::string>& lines) {
  std::string s;
  for (const std::string& l : lines) s += l + "\r\n";
  return s;
}

// Three topics in width 30; topic 260 has 15 lines, more than the window shows.
std::string GoodFile() {
  std::vector<std::string> l = {"HELPFILE 1 30", "@1 How help works", "Press F1 on a field.",
                                "Esc closes this window."};
  l.push_back("@260 From date");
  for (int i = 1; i <= 15; ++i) l.push_back("Date line " + std::to_string(i));
  l.push_back("@290 Shift times");
  l.push_back(std::string(30, 'w'));  // exactly the width
  l.push_back("@END");
  l.push_back("anything after the end is not read, even @3 out of order and too long lines");
  return Lines(l);
}

class KitHelpWindowsTest : public testsupport::PcTest {
 protected:
  void TearDown() override {
    CloseHelp(help_);
    PcTest::TearDown();
  }
  int Open(const std::string& bytes, const char* name = "HELP.HLP") {
    WriteFile(name, bytes);
    CloseHelp(help_);
    return OpenHelp(name, 8, 7, 19, 2, kColors, help_);
  }
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t k : keys) ASSERT_TRUE(PushKey(k));
  }
  // A new PC on the same working directory (the help file of the old one closed first).
  void Fresh() {
    CloseHelp(help_);
    Restart();
  }
  HelpPtr help_ = nullptr;
};

TEST_F(KitHelpWindowsTest, OpenResults) {
  struct Case {
    const char* what;
    std::string bytes;
    int result;
  };
  const std::string title30(30, 't');
  const std::vector<Case> cases = {
      {"good", GoodFile(), 0},
      {"LF line ends", "HELPFILE 1 20\n@1 A\ntext\n@END\n", 0},
      {"no topics", "HELPFILE 1 20\r\n@END\r\n", 0},
      {"no line end after @END", "HELPFILE 1 20\r\n@1\r\n@END", 0},
      {"title of 30", Lines({"HELPFILE 1 20", "@1 " + title30, "@END"}), 0},
      {"empty file", "", 100},
      {"header only", "HELPFILE 1 20\r\n", 100},
      {"no @END", Lines({"HELPFILE 1 20", "@1 A", "text"}), 100},
      {"Ctrl-Z before @END", "HELPFILE 1 20\r\n@1 A\r\n\x1A@END\r\n", 100},
      {"cut inside @END", "HELPFILE 1 20\r\n@1 A\r\n@EN", 106},
      {"version 2", Lines({"HELPFILE 2 20", "@END"}), 106},
      {"width 19", Lines({"HELPFILE 1 19", "@END"}), 106},
      {"width 71", Lines({"HELPFILE 1 71", "@END"}), 106},
      {"lower case header", Lines({"helpfile 1 20", "@END"}), 106},
      {"header with more", Lines({"HELPFILE 1 20 x", "@END"}), 106},
      {"text before the first topic", Lines({"HELPFILE 1 20", "text", "@1", "@END"}), 106},
      {"topic 0", Lines({"HELPFILE 1 20", "@0 A", "@END"}), 106},
      {"topic 65536", Lines({"HELPFILE 1 20", "@65536 A", "@END"}), 106},
      {"topic 65535", Lines({"HELPFILE 1 20", "@65535 A", "@END"}), 0},
      {"topics descending", Lines({"HELPFILE 1 20", "@5 A", "@4 B", "@END"}), 106},
      {"a topic twice", Lines({"HELPFILE 1 20", "@5 A", "@5 B", "@END"}), 106},
      {"title of 31", Lines({"HELPFILE 1 20", "@1 " + title30 + "t", "@END"}), 106},
      {"line above the width", Lines({"HELPFILE 1 20", "@1", std::string(21, 'x'), "@END"}), 106},
      {"not a topic", Lines({"HELPFILE 1 20", "@1", "@x", "@END"}), 106},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Open(c.bytes), c.result) << c.what;
    EXPECT_EQ(help_ != nullptr, c.result == 0) << c.what;
  }
  CloseHelp(help_);
  EXPECT_EQ(OpenHelp("MISSING.HLP", 8, 7, 19, 2, kColors, help_), kHelpNotFound);
  EXPECT_EQ(OpenHelp("NODIR\\HELP.HLP", 8, 7, 19, 2, kColors, help_), dos::kPathNotFound);
  EXPECT_EQ(help_, nullptr);
}

TEST_F(KitHelpWindowsTest, IndexOnTheHeap) {
  ASSERT_EQ(Open(GoodFile()), 0);
  EXPECT_EQ(help_->topics, 3);
  EXPECT_EQ(help_->width, 30);
  ASSERT_NE(FindHelpTopic(help_, 260), nullptr);
  EXPECT_EQ(FindHelpTopic(help_, 260)->Title(), "From date");
  EXPECT_EQ(FindHelpTopic(help_, 260)->lines, 15);
  EXPECT_EQ(FindHelpTopic(help_, 2), nullptr);
  CloseHelp(help_);
  Heap& heap = *Pc().heap;
  std::size_t used = heap.Used();
  heap.SetBudget(used + 3 * sizeof(HelpTopic) - 1);
  EXPECT_EQ(Open(GoodFile()), kHelpNoHeap);
  EXPECT_EQ(heap.Used(), used);
  heap.SetBudget(used + 3 * sizeof(HelpTopic));
  EXPECT_EQ(Open(GoodFile()), 0);
}

// Shows every topic of an open file, Esc at once; all must show and leave the screen as it
// was.
void ShowEveryTopic(HelpPtr help) {
  std::string before = testsupport::ScreenDump(false);
  for (int i = 0; i < help->topics; ++i) {
    ASSERT_TRUE(PushKey(kKeyEnd));
    ASSERT_TRUE(PushKey(kKeyEsc));
    ASSERT_TRUE(ShowHelp(help, help->index[i].number));
    ASSERT_EQ(testsupport::ScreenDump(false), before);
  }
}

TEST_F(KitHelpWindowsTest, EveryPrefixGivesAResult) {
  const std::string good = GoodFile();
  std::size_t end = good.find("@END") + 4;
  for (std::size_t n = 0; n <= good.size(); ++n) {
    SCOPED_TRACE(n);
    int result = Open(good.substr(0, n));
    if (n >= end) {
      EXPECT_EQ(result, 0);
    } else {
      // Cut in a line, a cut line may read as too long or out of place; never as good.
      EXPECT_TRUE(result == kHelpEndOfFile || result == kHelpBadFormat) << result;
    }
    if (result == 0) ShowEveryTopic(help_);
  }
}

TEST_F(KitHelpWindowsTest, RandomCorruptionsGiveAResult) {
  const std::string good = GoodFile();
  std::mt19937 random(20261219);
  std::set<int> seen;
  const std::string likely = "@\r\n\x1A 0123456789ENDHELPFILE";
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    std::string bytes = good;
    int changes = 1 + int(random() % 4);
    for (int k = 0; k < changes; ++k) {
      std::size_t at = random() % bytes.size();
      switch (random() % 4) {
        case 0:
          bytes[at] = char(random() % 256);
          break;
        case 1:
          bytes[at] = likely[random() % likely.size()];
          break;
        case 2:
          bytes.insert(at, 1, likely[random() % likely.size()]);
          break;
        default:
          bytes.erase(at, 1 + random() % 40);
      }
      if (bytes.empty()) bytes = "@";
    }
    int result = Open(bytes);
    seen.insert(result);
    EXPECT_TRUE(result == 0 || result == kHelpEndOfFile || result == kHelpBadFormat) << result;
    if (result == 0) {
      for (int i = 0; i < help_->topics; ++i)
        ASSERT_LE(help_->index[i].lines, 20) << "more lines than the file holds";
      ShowEveryTopic(help_);
    }
  }
  EXPECT_EQ(seen.size(), 3u);  // the corruptions reach every outcome
}

TEST_F(KitHelpWindowsTest, TopicWindowScrolls) {
  for (int row = 1; row <= 25; ++row) FastWrite(std::string(80, char('a' + row)), row, 1, 0x07);
  std::string before = testsupport::ScreenDump(false), attrs = testsupport::AttrDump();
  ASSERT_EQ(Open(GoodFile()), 0);
  EXPECT_FALSE(ShowHelp(help_, 2));  // no such topic: nothing shown
  EXPECT_EQ(testsupport::ScreenDump(false), before);

  // Window (8,7)-(41,19): 30 text columns with a blank each side, 11 rows.
  Type({kKeyDown, kKeyDown});
  EXPECT_THROW(ShowHelp(help_, 260), KeyScriptExhausted);
  EXPECT_EQ(RowText(7, 8, 34), "╒══════════ From date ═══════════╕");
  EXPECT_EQ(RowAttrs(7, 20, 1), "2F");
  EXPECT_EQ(RowText(8, 8, 34), "│ Date line 3                    ↑");
  EXPECT_EQ(RowAttrs(8, 9, 1), "70");
  EXPECT_EQ(RowAttrs(8, 41, 1), "74");  // more above
  EXPECT_EQ(RowText(18, 8, 34), "│ Date line 13                   ↓");
  EXPECT_EQ(RowText(19, 8, 34), "╘════════════════════════════════╛");
  EXPECT_EQ(RowText(7, 7, 1), "h");  // nothing left of the window
  EXPECT_EQ(RowText(7, 42, 1), "h");

  // To the end and back up a page, then Esc.
  Fresh();
  ASSERT_EQ(Open(GoodFile()), 0);
  Type({kKeyEnd});
  EXPECT_THROW(ShowHelp(help_, 260), KeyScriptExhausted);
  EXPECT_EQ(RowText(18, 8, 34), "│ Date line 15                   │");
  EXPECT_EQ(RowText(8, 8, 34), "│ Date line 5                    ↑");
  Fresh();
  for (int row = 1; row <= 25; ++row) FastWrite(std::string(80, char('a' + row)), row, 1, 0x07);
  ASSERT_EQ(Open(GoodFile()), 0);
  Type({kKeyPgDn, kKeyPgDn, kKeyPgUp, kKeyHome, kKeyUp, kKeyEsc});
  EXPECT_TRUE(ShowHelp(help_, 260));
  EXPECT_EQ(testsupport::ScreenDump(false), before);
  EXPECT_EQ(testsupport::AttrDump(), attrs);
}

TEST_F(KitHelpWindowsTest, F1ShowsTheIndexInColumnsUnderItsTitle) {
  ASSERT_EQ(Open(GoodFile()), 0);
  EXPECT_EQ(HelpIndexTitle.str(), " Topics ");
  // From topic 290 to the index, the bar on it; Left, Left to topic 1, Enter shows it.
  Type({kKeyF1});
  EXPECT_THROW(ShowHelp(help_, 290), KeyScriptExhausted);
  EXPECT_EQ(RowText(7, 8, 34), "╒════════════ Topics ════════════╕");
  // Two columns of 16: topics 1 and 260 on the first row, 290 on the second.
  EXPECT_EQ(RowText(8, 9, 32), " How help works  From date      ");
  EXPECT_EQ(RowText(9, 9, 32), " Shift times                    ");
  EXPECT_EQ(RowAttrs(9, 9, 1), "5F");
  EXPECT_EQ(RowAttrs(8, 9, 1), "3F");

  Fresh();
  ASSERT_EQ(Open(GoodFile()), 0);
  HelpIndexTitle = " Index ";
  Type({kKeyF1, kKeyLeft, kKeyLeft, kKeyEnter});
  EXPECT_THROW(ShowHelp(help_, 290), KeyScriptExhausted);
  EXPECT_EQ(RowText(7, 8, 34), "╒════════ How help works ════════╕");
  EXPECT_EQ(RowText(8, 8, 34), "│ Press F1 on a field.           │");

  // Esc in the index goes back to the topic; Esc there closes.
  Fresh();
  std::string before = testsupport::ScreenDump(false);
  ASSERT_EQ(Open(GoodFile()), 0);
  Type({kKeyF1, kKeyUp, kKeyEsc});
  EXPECT_THROW(ShowHelp(help_, 290), KeyScriptExhausted);
  EXPECT_EQ(RowText(7, 8, 34), "╒═════════ Shift times ══════════╕");
  Fresh();
  ASSERT_EQ(Open(GoodFile()), 0);
  Type({kKeyF1, kKeyDown, kKeyEnter, kKeyEsc});
  EXPECT_TRUE(ShowHelp(help_, 1));
  EXPECT_EQ(testsupport::ScreenDump(false), before);
}

}  // namespace
