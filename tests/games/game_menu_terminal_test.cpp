// The built game menu in a terminal (a pseudo-terminal of xterm's kind): what the terminal
// shows once the menu has ended. The programs draw on the terminal's alternate screen; what
// they write outside it stays on the terminal's own screen when they are gone.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/support/pc_test.h"

namespace {

constexpr const char* kEnterAlternate = "\x1b[?1049h";
constexpr const char* kLeaveAlternate = "\x1b[?1049l";
// A piece of the code game's frame, longer than any frame of the menu's.
const std::string kBoxLine = [] {
  std::string s;
  for (int i = 0; i < 20; ++i) s += "\u2500";
  return s;
}();

// A program of the system run in a terminal of 80 x 25: keys typed into it, everything it
// writes kept.
class TerminalRun {
 public:
  TerminalRun(const std::string& program, const std::string& folder) {
    winsize size{};
    size.ws_row = 25;
    size.ws_col = 80;
    pid_ = forkpty(&master_, nullptr, nullptr, &size);
    if (pid_ == 0) {
      if (chdir(folder.c_str()) != 0) _exit(127);
      const char* argv[] = {program.c_str(), nullptr};
      const char* env[] = {"TERM=xterm-256color", "LANG=C.UTF-8", "PATH=/usr/bin:/bin", nullptr};
      execve(program.c_str(), const_cast<char* const*>(argv), const_cast<char* const*>(env));
      _exit(127);
    }
  }
  ~TerminalRun() {
    if (pid_ > 0 && !ended_) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) close(master_);
  }
  bool Started() const { return pid_ > 0; }

  // Reads what the program writes until the text has come after what was seen so far (or
  // the program ends); false when it did not come. (The terminal is drawn with cursor moves
  // between the changed cells: a word of the screen comes whole, a row not always.)
  bool WaitFor(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
      std::size_t at = out_.find(text, seen_);
      if (at != std::string::npos) {
        seen_ = at + text.size();
        return true;
      }
      if (std::chrono::steady_clock::now() > give_up || !ReadSome()) return false;
    }
  }
  void Type(const std::string& keys) {
    ssize_t n = write(master_, keys.data(), keys.size());
    (void)n;
  }
  // Reads to the end; the program's exit code.
  int End() {
    while (ReadSome()) {
    }
    int status = 0;
    waitpid(pid_, &status, 0);
    ended_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // The printable characters written outside the alternate screen, escape sequences left
  // out: what stays on the terminal's own screen.
  std::string LeftOnTheScreen() const {
    std::string text;
    bool alternate = false;
    for (std::size_t i = 0; i < out_.size();) {
      if (out_.compare(i, 8, kEnterAlternate) == 0 || out_.compare(i, 8, kLeaveAlternate) == 0) {
        alternate = out_.compare(i, 8, kEnterAlternate) == 0;
        i += 8;
        continue;
      }
      const unsigned char c = static_cast<unsigned char>(out_[i]);
      if (c == 0x1b) {
        i = SkipEscape(i);
        continue;
      }
      if (!alternate && c >= 0x20) text += out_[i];
      ++i;
    }
    return text;
  }

 private:
  // The end of the escape sequence at i: CSI (ESC [ ... final byte), OSC (ESC ] ... BEL),
  // or ESC and one or two characters.
  std::size_t SkipEscape(std::size_t i) const {
    if (i + 1 >= out_.size()) return out_.size();
    if (out_[i + 1] == '[') {
      i += 2;
      while (i < out_.size() && (out_[i] < 0x40 || out_[i] > 0x7e)) ++i;
      return i + 1;
    }
    if (out_[i + 1] == ']') {
      while (i < out_.size() && out_[i] != '\a') ++i;
      return i + 1;
    }
    if (out_[i + 1] == '(' || out_[i + 1] == ')') return i + 3;
    return i + 2;
  }
  bool ReadSome() {
    pollfd p{master_, POLLIN, 0};
    if (poll(&p, 1, 1000) < 0) return false;
    if (!(p.revents & (POLLIN | POLLHUP))) return true;
    char buf[4096];
    ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return false;  // the program and the ones it started are gone
    out_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  int master_ = -1;
  pid_t pid_ = -1;
  bool ended_ = false;
  std::string out_;
  std::size_t seen_ = 0;
};

class GameMenuTerminalTest : public testsupport::PcTest {};

// A game started from the menu leaves its last screen to the menu: after F9 the terminal
// shows what it showed before the menu. Started on its own, the game leaves its screen
// behind, as a program does when it ends.
TEST_F(GameMenuTerminalTest, F9LeavesTheTerminalAsItWasBeforeTheMenu) {
  {
    TerminalRun menu(GAMEMENU_PATH, workDir().string());
    ASSERT_TRUE(menu.Started());
    ASSERT_TRUE(menu.WaitFor("ZQN"));
    menu.Type("x");
    ASSERT_TRUE(menu.WaitFor("Retur"));
    menu.Type("\x1bOQ");  // F2: the code game, its empty box without a help text
    ASSERT_TRUE(menu.WaitFor(kBoxLine));
    menu.Type("\x03");  // Ctrl-C ends it
    ASSERT_TRUE(menu.WaitFor("ZQN"));
    menu.Type("x");
    ASSERT_TRUE(menu.WaitFor("Retur"));
    menu.Type("\x1b[20~");  // F9
    EXPECT_EQ(menu.End(), 0);
    EXPECT_EQ(menu.LeftOnTheScreen(), "");
  }
  TerminalRun game(KODGT_PATH, workDir().string());
  ASSERT_TRUE(game.WaitFor(kBoxLine));
  game.Type("\x03");
  EXPECT_EQ(game.End(), 255);
  EXPECT_NE(game.LeftOnTheScreen().find(kBoxLine), std::string::npos);
}

}  // namespace
