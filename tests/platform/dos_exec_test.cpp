// Program start: which host program a DOS name runs, the words and folder it gets, its
// exit code, and the clock of the program that waits for it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "tests/support/pc_test.h"

namespace dos = platform::dos;

namespace {

class DosExec : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    out_ = (workDir().parent_path() / (workDir().filename().string() + ".probe")).string();
    setenv("EXECPROBE_OUT", out_.c_str(), 1);
    unsetenv("EXECPROBE_EXIT");
  }
  void TearDown() override {
    unsetenv("EXECPROBE_OUT");
    unsetenv("EXECPROBE_EXIT");
    std::remove(out_.c_str());
    PcTest::TearDown();
  }
  // What the probe wrote: its folder, its arguments, whether it had input.
  std::vector<std::string> Probe() {
    std::vector<std::string> lines;
    std::FILE* f = std::fopen(out_.c_str(), "r");
    if (!f) return lines;
    char line[4096];
    while (std::fgets(line, sizeof line, f)) {
      std::string s(line);
      if (!s.empty() && s.back() == '\n') s.pop_back();
      lines.push_back(s);
    }
    std::fclose(f);
    std::remove(out_.c_str());
    return lines;
  }
  std::string out_;
};

TEST_F(DosExec, TheTailsWordsReachTheProgramUnchangedInTheCurrentDirectory) {
  dos::MkDir("NOTES");
  ASSERT_EQ(dos::IOResult(), 0);
  dos::ChDir("NOTES");
  // The probe found beside the running program by its base name.
  dos::Exec("C:\\BIN\\ExecProbe.exe", "  TEXTF7.TXT  a;b $HOME *.* `x` |more  OKTOSAVE");
  EXPECT_EQ(dos::DosError, 0);
  EXPECT_EQ(dos::DosExitCode(), 0);
  const std::string folder = std::filesystem::canonical(workDir() / "NOTES").string();
  EXPECT_EQ(Probe(), (std::vector<std::string>{folder, "TEXTF7.TXT", "a;b", "$HOME", "*.*", "`x`",
                                               "|more", "OKTOSAVE", "input empty"}));
}

TEST_F(DosExec, TheSettingNamesTheProgramBeforeTheProgramsFolder) {
  struct Case {
    const char* setting;  // PROGRAM_ED_EXE, "" unset
    const char* program;
    int dosError;
    bool ran;
  };
  const Case cases[] = {
      {EXECPROBE_PATH, "ED.EXE", 0, true},
      {EXECPROBE_PATH, "c:ed.exe", 0, true},
      {"", "ED.EXE", 2, false},                     // no setting, no program "ed" here
      {"/nonexistent/editor", "ED.EXE", 2, false},  // the setting holds even when missing
      {"", "NOSUCH.EXE", 2, false},
      {"", "", 2, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.setting) + " " + c.program);
    extraSettings_.clear();
    Restart({{"PROGRAM_ED_EXE", c.setting}});
    dos::Exec(c.program, "X");
    EXPECT_EQ(dos::DosError, c.dosError);
    EXPECT_EQ(Probe().empty(), !c.ran);
  }
}

// The program that started another stood still while it ran, as on DOS, where the PC's clock
// ran on meanwhile: its clock moves on by the child's run time.
TEST_F(DosExec, TheExitCodeIsKeptAndTheClockMovesOnByTheChildsRunTime) {
  setenv("EXECPROBE_EXIT", "7", 1);
  setenv("EXECPROBE_RUN_MS", "300", 1);
  const int64_t before = Pc().clock.Now();
  const auto hostBefore = std::chrono::steady_clock::now();
  dos::Exec("EXECPROBE.EXE", "");
  const int64_t hostRan = std::chrono::duration_cast<std::chrono::nanoseconds>(
                              std::chrono::steady_clock::now() - hostBefore)
                              .count();
  unsetenv("EXECPROBE_RUN_MS");
  EXPECT_EQ(dos::DosError, 0);
  EXPECT_EQ(dos::DosExitCode(), 7);
  const int64_t moved = Pc().clock.Now() - before;
  EXPECT_GE(moved, 300 * platform::kNsPerMs);
  EXPECT_LE(moved, hostRan + platform::kNsPerMs);
}

}  // namespace
