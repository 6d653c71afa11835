// The editor on F7 to F10: the program it starts and the words it gets, the process screen
// back afterwards, and the box for an editor that is not there.
#include "cycle/editor_launch.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cycle/key_dispatcher.h"
#include "platform/backend/backend.h"
#include "platform/pc/key_buffer.h"
#include "services/variant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

// Puts a probe program in the editor's place that writes what it was started with to a file, so
// the tests can compare the words each function key passes on. The fixture names that file through
// an environment variable, set once the base set-up has made the working directory known and
// removed again in TearDown. EditorWords reads the file back and deletes it, so each launch is
// judged on its own output.
class EditorLaunchTest : public testsupport::CollectorTest {
 protected:
  EditorLaunchTest() { extraSettings_["PROGRAM_ED_EXE"] = EXECPROBE_PATH; }
  void SetUp() override {
    CollectorTest::SetUp();
    out_ = (workDir().parent_path() / (workDir().filename().string() + ".probe")).string();
    setenv("EXECPROBE_OUT", out_.c_str(), 1);
  }
  void TearDown() override {
    unsetenv("EXECPROBE_OUT");
    std::remove(out_.c_str());
    CollectorTest::TearDown();
  }
  // The editor's words (its folder and input line left out).
  std::string EditorWords() {
    std::string words;
    std::FILE* f = std::fopen(out_.c_str(), "r");
    // No file means the probe did not run, which is what the missing-editor test expects to see.
    if (!f) return "(not run)";
    char line[4096];
    for (int n = 0; std::fgets(line, sizeof line, f); ++n) {
      std::string s(line);
      // fgets keeps the newline at the end of the line; it has to go before the words are joined.
      s.pop_back();
      if (n > 0 && s.rfind("input ", 0) != 0) words += (words.empty() ? "" : " ") + s;
    }
    std::fclose(f);
    std::remove(out_.c_str());
    return words;
  }
  std::string out_;
};

TEST_F(EditorLaunchTest, FunctionKeysOpenTheirNotesAndTheScreenComesBack) {
  const std::string before = testsupport::ScreenDump();
  const struct {
    uint16_t key;
    const char* words;
  } cases[] = {{0x4100, "TEXTF7.TXT"},
               {0x4200, "TEXTF8.TXT"},
               {0x4300, "TEXTF9.TXT"},
               {0x4400, "TEXTF10.TXT OKTOSAVE"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.words);
    Pc().keyboard->Push(c.key);
    EXPECT_FALSE(KeyDispatcher());
    EXPECT_EQ(EditorWords(), c.words);
    EXPECT_EQ(testsupport::ScreenDump(), before);
  }
  // The sample working directory holds the four notes.
  for (int key = 7; key <= 10; ++key)
    EXPECT_TRUE(FileExists("TEXTF" + std::to_string(key) + ".TXT"));
}

TEST_F(EditorLaunchTest, AMissingEditorIsReportedInBothVariants) {
  for (auto variant : {services::Variant::English, services::Variant::Spanish}) {
    services::ProgramVariant = variant;
    // No key is queued, so the wait for Esc ends in the exception with the box still on the
    // screen.
    EXPECT_THROW(RunEditor("NOED.EXE TEXTF7.TXT"), platform::KeyScriptExhausted);
    EXPECT_TRUE(testsupport::ScreenContains(variant == services::Variant::English
                                                ? "Program NOED.EXE not found  Press ESC"
                                                : "Programa NOED.EXE no encontrado Puls. ESC"));
    EXPECT_EQ(EditorWords(), "(not run)");
  }
}

}  // namespace
