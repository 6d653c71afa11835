// The editor on F7 to F10: the program it starts and the words it gets, the process screen
// back afterwards, and the box for an editor that is not there; and the editor script itself,
// which runs the pager and the editor in their restricted modes: the editor it picks, and no
// shell for the keys that open one.
#include "cycle/pages/editor_launch.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "cycle/key_dispatcher.h"
#include "platform/backend/backend.h"
#include "platform/pc/key_buffer.h"
#include "services/variant.h"
#include "tests/cycle/collector_fixture.h"
#include "tests/support/screen_text.h"

namespace {

using namespace cycle;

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
    if (!f) return "(not run)";
    char line[4096];
    for (int n = 0; std::fgets(line, sizeof line, f); ++n) {
      std::string s(line);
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
    EXPECT_THROW(RunEditor("NOED.EXE TEXTF7.TXT"), platform::KeyScriptExhausted);
    EXPECT_TRUE(testsupport::ScreenContains(variant == services::Variant::English
                                                ? "Program NOED.EXE not found  Press ESC"
                                                : "Programa NOED.EXE no encontrado Puls. ESC"));
    EXPECT_EQ(EditorWords(), "(not run)");
  }
}

// ---- the editor script ----------------------------------------------------------------------

namespace fs = std::filesystem;

const fs::path kEdScript =
    fs::path(__FILE__).parent_path().parent_path().parent_path().parent_path() / "scripts" / "ed";

class EdScriptTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() /
              ("ed_script_" + std::to_string(getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_ / "bin");
    std::ofstream(folder_ / "TEXTF7.TXT") << "note seven\n";
    std::ofstream(folder_ / "TEXTF10.TXT") << "note ten\n";
    // A shell that only leaves a mark: whatever starts a shell through SHELL is seen.
    Script("shell", "touch '" + (folder_ / "SHELL_RAN").string() + "'");
  }
  void TearDown() override { fs::remove_all(folder_); }
  // An executable script in the folder's bin.
  void Script(const std::string& name, const std::string& body) {
    const fs::path path = folder_ / "bin" / name;
    std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  // Runs the script in the folder with these variables set (an empty value unsets one);
  // its exit code.
  int Run(const std::vector<std::string>& words, const std::map<std::string, std::string>& env) {
    pid_t child = fork();
    if (child == 0) {
      if (chdir(folder_.c_str()) != 0) _exit(126);
      for (const char* name : {"VISUAL", "EDITOR", "LESSSECURE", "LESSOPEN", "LESS"})
        unsetenv(name);
      for (const auto& [name, value] : env)
        value.empty() ? unsetenv(name.c_str()) : setenv(name.c_str(), value.c_str(), 1);
      int null = open("/dev/null", O_RDWR);
      dup2(null, 0), dup2(null, 1), dup2(null, 2);
      std::vector<std::string> all = {"bash", kEdScript.string()};
      all.insert(all.end(), words.begin(), words.end());
      std::vector<char*> argv;
      for (std::string& w : all) argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp("bash", argv.data());
      _exit(127);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  bool ShellRan() const { return fs::exists(folder_ / "SHELL_RAN"); }
  std::string Recorded() {
    std::ifstream f(folder_ / "RAN");
    std::string line;
    std::getline(f, line);
    fs::remove(folder_ / "RAN");
    return line;
  }
  fs::path folder_;
};

// Which editor F10 gets: Vim named by VISUAL or EDITOR with -Z and none of the words after
// it; anything else gives way to the restricted vi (or vim when vi is no Vim).
TEST_F(EdScriptTest, TheEditorIsVimInItsRestrictedMode) {
  const std::string vimVersion =
      "if [ \"$1\" = --version ]; then echo 'VIM - Vi IMproved'; exit; fi";
  auto record = [&](const std::string& name) { return "echo \"" + name + " $*\" > RAN"; };
  Script("vi", vimVersion + "\n" + record("vi"));
  Script("vim", vimVersion + "\n" + record("vim"));
  Script("nano", record("nano"));
  Script("emacs", record("emacs"));
  const std::string bin = (folder_ / "bin").string();
  const std::string path = bin + ":/usr/bin:/bin";
  struct Case {
    const char* what;
    std::map<std::string, std::string> env;
    std::string ran;
  };
  const Case cases[] = {
      {"none named", {}, "vi -Z -- TEXTF10.TXT"},
      {"VISUAL vim", {{"VISUAL", "vim"}}, "vim -Z -- TEXTF10.TXT"},
      {"EDITOR by its path", {{"EDITOR", bin + "/vim"}}, "vim -Z -- TEXTF10.TXT"},
      {"the words after it are dropped", {{"VISUAL", "vim -c !sh"}}, "vim -Z -- TEXTF10.TXT"},
      {"nano has no such mode here", {{"VISUAL", "nano"}}, "vi -Z -- TEXTF10.TXT"},
      {"VISUAL before EDITOR", {{"VISUAL", "emacs"}, {"EDITOR", "vim"}}, "vi -Z -- TEXTF10.TXT"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto env = c.env;
    env["PATH"] = path;
    EXPECT_EQ(Run({"TEXTF10.TXT", "OKTOSAVE"}, env), 0);
    const std::string ran = Recorded();
    // The recorded name is the script's own path when it was named by one.
    EXPECT_EQ(ran.substr(ran.find_last_of('/') + 1), c.ran);
  }
  // A vi that is no Vim: vim is taken.
  Script("vi", record("vi"));
  EXPECT_EQ(Run({"TEXTF10.TXT", "OKTOSAVE"}, {{"PATH", path}}), 0);
  EXPECT_EQ(Recorded(), "vim -Z -- TEXTF10.TXT");
  EXPECT_FALSE(ShellRan());
}

// The real pager and editor on a terminal of their own: the keys that start a shell in them
// (! and v in less; :!, :sh and the ! filter in vi) start none. SHELL names a shell that
// leaves a mark, so any shell started is seen.
TEST_F(EdScriptTest, TheKeysThatOpenAShellReachNone) {
  ASSERT_EQ(std::system("command -v less >/dev/null && command -v vim >/dev/null"), 0)
      << "the editor keys need less and Vim (scripts/setup.sh installs them)";
  struct Case {
    const char* what;
    std::vector<std::string> words;
    const char* shown;  // the file's text, on the screen when the program is ready
    std::vector<std::string> keys;
  };
  const Case cases[] = {
      {"less on F7", {"TEXTF7.TXT"}, "note seven", {"!1\r", "v", "q"}},
      {"vi on F10",
       {"TEXTF10.TXT", "OKTOSAVE"},
       "note ten",
       {":!1\r", ":sh\r", "!!1\r", "\x1b:q!\r"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    winsize size{};
    size.ws_row = 24, size.ws_col = 80;
    ioctl(master, TIOCSWINSZ, &size);
    pid_t child = fork();
    if (child == 0) {
      setsid();
      int tty = open(slave.c_str(), O_RDWR);
      if (tty < 0 || chdir(folder_.c_str()) != 0) _exit(126);
      ioctl(tty, TIOCSCTTY, 0);
      dup2(tty, 0), dup2(tty, 1), dup2(tty, 2);
      close(master);
      for (const char* name : {"VISUAL", "EDITOR", "LESSSECURE", "LESSOPEN", "LESS", "VIMINIT"})
        unsetenv(name);
      setenv("TERM", "vt100", 1);
      setenv("HOME", folder_.c_str(), 1);
      setenv("SHELL", (folder_ / "bin" / "shell").c_str(), 1);
      std::vector<std::string> all = {"bash", kEdScript.string()};
      all.insert(all.end(), c.words.begin(), c.words.end());
      std::vector<char*> argv;
      for (std::string& w : all) argv.push_back(w.data());
      argv.push_back(nullptr);
      execvp("bash", argv.data());
      _exit(127);
    }
    // The terminal's output, read as it comes until the program has ended; each key goes
    // in once the output before it has shown what it waits for (the file at first).
    std::string output;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    auto readUntil = [&](const std::string& text) {
      while (std::chrono::steady_clock::now() < deadline &&
             (text.empty() || output.find(text) == std::string::npos)) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) {
          if (text.empty()) break;
          continue;
        }
        char buf[4096];
        ssize_t n = read(master, buf, sizeof buf);
        if (n <= 0) return false;  // the program has ended
        output.append(buf, std::size_t(n));
      }
      return text.empty() || output.find(text) != std::string::npos;
    };
    EXPECT_TRUE(readUntil(c.shown)) << output;
    for (const std::string& k : c.keys) {
      ASSERT_EQ(write(master, k.data(), k.size()), ssize_t(k.size()));
      readUntil("");  // what the key brought
    }
    int status = 0;
    while (waitpid(child, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < deadline)
      readUntil("");
    if (waitpid(child, &status, WNOHANG) == 0) {
      kill(child, SIGKILL);
      waitpid(child, &status, 0);
      ADD_FAILURE() << "the program did not end: " << output;
    }
    close(master);
    EXPECT_FALSE(ShellRan()) << output;
    fs::remove(folder_ / "SHELL_RAN");
  }
}

}  // namespace
