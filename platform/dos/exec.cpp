// Program start: a DOS program name mapped to a host program, started with the words of
// the command tail, waited for, its exit code kept. The program that started it stood still
// meanwhile, as on DOS, while the PC's clock ran on: its clock moves on by the child's run
// time.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"

namespace platform::dos {

namespace {

constexpr int kNotEnoughMemory = 8;

// "C:\TOOLS\ED.EXE" -> "ED.EXE".
std::string BaseName(std::string_view program) {
  std::size_t cut = program.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

// The host program for a DOS name, or "" when there is none.
std::string HostProgram(std::string_view program) {
  std::string base = BaseName(program);
  if (base.empty()) return "";
  const std::string name = UpperName(base);
  std::string settingName = name;
  std::replace(settingName.begin(), settingName.end(), '.', '_');
  std::string set = pc().Setting("PROGRAM_" + settingName, "");
  if (!set.empty()) return access(set.c_str(), X_OK) == 0 ? set : "";

  std::string stem = name;
  stem.resize(std::min(stem.size(), stem.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (stem.empty()) return "";
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return "";
  std::filesystem::path candidate = self.parent_path() / stem;
  if (std::filesystem::is_regular_file(candidate, ec) && access(candidate.c_str(), X_OK) == 0)
    return candidate.string();
  return "";
}

std::vector<std::string> Words(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

}  // namespace

void Exec(std::string_view program, std::string_view tail) {
  ChargeCall();
  DosState& s = State();
  std::string host = HostProgram(program);
  if (host.empty()) {
    DosError = kFileNotFound;
    return;
  }
  // The folder of the current DOS directory; "" (stay where the program is) when it went.
  std::string folder;
  if (HostPathOf(GetDir(0), folder) != 0) folder.clear();

  std::vector<std::string> words = Words(tail);
  std::vector<char*> argv;
  argv.push_back(host.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  KeySource* terminal = pc().keyboard ? pc().keyboard->Source() : nullptr;
  bool handedOver = terminal && terminal->HandOverTerminal();

  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const int64_t startedAt = pc().clock.HostNow();
  pid_t child = fork();
  if (child == 0) {
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (!handedOver) {
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) {
        dup2(null, 0);
        close(null);
      }
      // A program of the system started from a headless one runs headless too.
      setenv("PC_DISPLAY", "headless", 1);
    }
    // The started program gets none of its parent's script keys and writes no screen dump
    // over its parent's (a window as the display hands over with a script of its own).
    unsetenv("PC_KEYS");
    setenv("PC_SCREEN_DUMP", "", 1);
    if (!folder.empty() && chdir(folder.c_str()) != 0) _exit(127);
    execv(host.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  bool ran = child > 0;
  if (ran) {
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  const int64_t runTime = pc().clock.HostNow() - startedAt;
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (terminal) terminal->TakeBackTerminal();
  ForgetReadAhead();  // the program may have written any file
  pc().clock.MoveOn(runTime);

  if (!ran) {
    DosError = kNotEnoughMemory;
    return;
  }
  DosError = 0;
  if (WIFEXITED(status))
    s.exitCode = static_cast<uint16_t>(WEXITSTATUS(status) & 0xFF);
  else
    s.exitCode = static_cast<uint16_t>(0x100 | (WTERMSIG(status) & 0xFF));
}

uint16_t DosExitCode() {
  return State().exitCode;
}

}  // namespace platform::dos
