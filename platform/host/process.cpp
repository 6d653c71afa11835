/*
 * Gives access to the process's environment and folders, runs child programs to their end, and
 * turns outside signals into flags. The handlers do no more than set a sig_atomic_t, which is all
 * that is done at signal time; the program's loop polls the Take functions, which clear what they
 * report. CatchEndingSignals and WatchResize must have been called before there is anything to
 * take.
 */
#include "platform/host/process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

extern char** environ;

namespace platform::host {

namespace {
volatile std::sig_atomic_t endingSignal = 0;
volatile std::sig_atomic_t resized = 0;
struct sigaction previousWinch;
bool watchingResize = false;

void OnEndingSignal(int sig) {
  // A later signal replaces one not yet taken, so only the last number is kept.
  endingSignal = sig;
}

void OnResize(int) {
  resized = 1;
}
}  // namespace

std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool Environment(const char* name, std::string& value) {
  const char* v = std::getenv(name);
  if (!v) return false;
  value = v;
  return true;
}

std::vector<std::string> EnvironmentEntries() {
  std::vector<std::string> out;
  for (char** e = environ; e && *e; ++e) out.emplace_back(*e);
  return out;
}

int ProcessId() {
  return static_cast<int>(::getpid());
}

std::string CurrentFolder() {
  char folder[4096];
  return ::getcwd(folder, sizeof folder) ? folder : "";
}

std::string OwnProgramFolder() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : self.parent_path().string();
}

bool IsRunnable(const std::string& path) {
  std::error_code ec;
  // Folders carry execute permission too, hence the test for a regular file.
  return std::filesystem::is_regular_file(path, ec) && ::access(path.c_str(), X_OK) == 0;
}

bool IsTerminal(int fd) {
  return ::isatty(fd);
}

void WriteStandardOutput(const void* p, std::size_t size) {
  const char* bytes = static_cast<const char*>(p);
  std::size_t done = 0;
  while (done < size) {
    ssize_t n = ::write(1, bytes + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
}

bool StartAndWait(const ProgramStart& start, int& status) {
  // execv wants writable char pointers, hence the copies. They must not change once argv points
  // into them.
  std::vector<std::string> words = start.words;
  std::string path = start.path;
  std::vector<char*> argv;
  argv.push_back(path.data());
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // Ignored before the fork, so that no Ctrl-C can end this program while the child is already
  // running.
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  pid_t child = fork();
  if (child == 0) {
    // An ignored signal stays ignored across execv, so the child has to go back to the default
    // itself.
    signal(SIGINT, SIG_DFL);
    signal(SIGQUIT, SIG_DFL);
    if (start.inputFromNothing) {
      int null = open("/dev/null", O_RDONLY);
      if (null >= 0) {
        dup2(null, 0);
        close(null);
      }
    }
    for (const auto& [name, value] : start.set) setenv(name.c_str(), value.c_str(), 1);
    for (const std::string& name : start.unset) unsetenv(name.c_str());
    // The folder changes before execv, so a relative program path counts from the new folder.
    // _exit skips the exit handlers and stream buffers inherited from the parent.
    if (!start.folder.empty() && chdir(start.folder.c_str()) != 0) _exit(127);
    execv(path.c_str(), argv.data());
    _exit(127);
  }
  int raw = 0;
  const bool ran = child > 0;
  if (ran) {
    while (waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  if (!ran) return false;
  // Exit code 3 gives 3; an end by SIGKILL, signal 9, gives 0x109.
  if (WIFEXITED(raw))
    status = WEXITSTATUS(raw) & 0xFF;
  else
    status = 0x100 | (WTERMSIG(raw) & 0xFF);
  return true;
}

void CatchEndingSignals() {
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, OnEndingSignal);
}

int TakeEndingSignal() {
  if (!endingSignal) return 0;
  const int sig = endingSignal;
  endingSignal = 0;
  return sig;
}

void RequestEnd() {
  // Needs CatchEndingSignals first: without its handler SIGTERM ends the process on the spot.
  std::raise(SIGTERM);
}

void WatchResize(bool on) {
  // Switching on twice would save OnResize itself as the previous handler, and switching off could
  // then not restore the real one.
  if (on == watchingResize) return;
  watchingResize = on;
  if (on) {
    struct sigaction sa {};
    sa.sa_handler = OnResize;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGWINCH, &sa, &previousWinch);
  } else {
    sigaction(SIGWINCH, &previousWinch, nullptr);
  }
}

bool ResizePending() {
  return resized;
}

bool TakeResize() {
  if (!resized) return false;
  // Cleared before the caller asks for the new size, so a change arriving after this is reported
  // again.
  resized = 0;
  return true;
}

}  // namespace platform::host
