#include "platform/assembly/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
volatile std::sig_atomic_t pendingSignal = 0;
void OnSignal(int sig) {
  pendingSignal = sig;
}
}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)()) {
  PcOptions options;
  options.readEnvironment = true;
  options.programRun = true;
  options.programPath = info.dosName;
  for (int i = 1; i < argc; ++i) options.args.emplace_back(argv[i]);
  options.errorsToStdout = !info.textScreen;
  const char* display = std::getenv("PC_DISPLAY");
  std::string d = display ? display : "";
  if (!info.textScreen) {
    options.display = DisplayKind::Headless;
    options.settings["SCREEN_DUMP"] = "";
  } else if (d == "terminal" || (d.empty() && isatty(0) && isatty(1))) {
    options.display = DisplayKind::Terminal;
  } else {
    options.display = DisplayKind::Headless;
  }
  const char* paced = std::getenv("PC_PACED");
  options.paced = paced ? std::string(paced) != "0" : options.display == DisplayKind::Terminal;

  // A setting the PC cannot be built from (a key script it cannot read, say) is
  // reported plainly instead of ending the program with an abort.
  std::unique_ptr<Pc> built;
  try {
    built = std::make_unique<Pc>(options);
  } catch (const std::exception& e) {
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
