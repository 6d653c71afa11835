#include "platform/assembly/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
void OnSignal(int sig) {
  pendingSignal = sig;
}
}  // namespace

namespace {

std::string Environment(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

// Where the screen goes: the terminal, or nowhere (keys from the key script). Settings that
// do not fit the terminal the program was started in are SettingErrors.
DisplayKind ChooseDisplay(const ProgramInfo& info) {
  const bool ttys = isatty(0) && isatty(1);
  std::string d = Environment("PC_DISPLAY");
  if (!d.empty() && d != "terminal" && d != "headless" && d != "window")
    BadSetting("DISPLAY", d, "not a display it knows", "terminal, headless or window");
  if (!info.textScreen || d == "headless") return DisplayKind::Headless;
  if (d == "window") return DisplayKind::Window;
  if (d.empty() && !ttys) {
    std::fprintf(stderr,
                 "%s: standard %s is not a terminal, so it runs headless: keys come from "
                 "PC_KEYS, the last screen goes to screen.txt (PC_DISPLAY=headless: no line)\n",
                 info.dosName, isatty(0) ? "output" : "input");
    return DisplayKind::Headless;
  }
  if (!ttys)
    BadSetting("DISPLAY", d,
               std::string("standard ") + (isatty(0) ? "output" : "input") + " is not a terminal",
               "terminal only where standard input and output are a terminal, or headless");
  std::string term = Environment("TERM");
  if (term.empty() || term == "dumb")
    throw SettingError(std::string(term.empty() ? "TERM is not set" : "TERM=dumb") +
                       ": the screen needs a terminal that handles cursor addressing and "
                       "colour; set TERM to its name (linux, xterm-256color, screen, "
                       "tmux-256color) or run with PC_DISPLAY=headless");
  return DisplayKind::Terminal;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)()) {
  PcOptions options;
  options.readEnvironment = true;
  options.programRun = true;
  options.programPath = info.dosName;
  for (int i = 1; i < argc; ++i) options.args.emplace_back(argv[i]);
  options.errorsToStdout = !info.textScreen;
  options.codePage = info.codePage;
  if (!info.textScreen) options.settings["SCREEN_DUMP"] = "";

  // A setting the PC cannot be built from (a key script it cannot read, a serial device
  // that is not there, a date that does not exist) is reported plainly, before the
  // program starts, instead of being ignored or ending the program with an abort.
  std::unique_ptr<Pc> built;
  try {
    options.display = ChooseDisplay(info);
    std::string paced = Environment("PC_PACED");
    if (!paced.empty() && paced != "0" && paced != "1")
      BadSetting("PACED", paced, "neither 0 nor 1", "1 (paced to wall time) or 0");
    options.paced = paced.empty() ? options.display != DisplayKind::Headless : paced == "1";
    built = std::make_unique<Pc>(options);
    for (const ProgramSetting& s : info.settings) built->SettingNumber(s.name, 0, s.min, s.max);
    if (info.writesWorkFolder) {
      const std::string& folder = built->Options().workDir;
      const std::string problem = dos::FolderWriteProblem(folder);
      if (!problem.empty())
        throw std::runtime_error("the working folder " + folder + " cannot be written: " + problem);
    }
  } catch (const std::exception& e) {
    built.reset();
    std::fprintf(stderr, "%s: %s\n", info.dosName, e.what());
    return 255;
  }
  Pc& thePc = *built;
  InstallPc(&thePc);
  for (int sig : {SIGTERM, SIGHUP, SIGINT}) std::signal(sig, OnSignal);
  // A signal from outside ends the program as a Halt would, from the main loop.
  SyncListener signalCheck = thePc.clock.AddSyncListener([] {
    if (pendingSignal) {
      int sig = pendingSignal;
      pendingSignal = 0;
      Halt(128 + sig);
    }
  });

  int code = 0;
  try {
    try {
      mainBlock();
      Halt(0);
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
  } catch (...) {
    thePc.backend->Shutdown(255);
    InstallPc(nullptr);
    throw;
  }
  thePc.backend->Shutdown(code);
  InstallPc(nullptr);
  return code;
}

}  // namespace platform
