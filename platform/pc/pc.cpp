#include "platform/pc/pc.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/dos/overlay.h"
#include "platform/graph/graph.h"
#include "platform/kit/keyboard.h"
#include "platform/kit/screen.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/bios.h"
#include "platform/pc/cmos.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/module_state.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/uart.h"

namespace platform {

namespace {
Pc* installed = nullptr;
}

Pc::Pc(PcOptions options) : options_(std::move(options)) {
  if (options_.workDir.empty()) {
    char buf[4096];
    options_.workDir = getcwd(buf, sizeof buf) ? buf : ".";
  }
  // A new machine is a new program: every module starts from its start values.
  ResetModuleStates();
  Pc* previous = installed;
  installed = this;  // the pieces below may look at the settings through pc()
  clock.SetPaced(options_.paced);
  heap = std::make_unique<Heap>(static_cast<std::size_t>(SettingNumber("HEAP", 400000)));
  interrupts = std::make_unique<InterruptTable>(*this);
  pic = std::make_unique<Pic>(*this);
  pit = std::make_unique<Pit>(*this);
  bios = std::make_unique<Bios>(*this);
  speaker = std::make_unique<Speaker>(*this);
  cmos = std::make_unique<Cmos>(*this);
  uart[0] = std::make_unique<Uart>(*this, 1);
  uart[1] = std::make_unique<Uart>(*this, 2);
  dos = std::make_unique<Dos>(*this);
  screen = std::make_unique<Screen>(*this);
  keyboard = std::make_unique<Keyboard>(*this);
  printer = std::make_unique<Printer>(*this);
  overlay = std::make_unique<Overlay>(*this);
  graphics = std::make_unique<GraphicsDevice>(*this);
  backend = MakeBackend(*this);
  installed = previous;
}

Pc::~Pc() {
  clock.onSync = nullptr;
  if (installed == this) installed = nullptr;
}

std::string Pc::Setting(std::string_view name, std::string_view fallback) const {
  auto it = options_.settings.find(std::string(name));
  if (it != options_.settings.end()) return it->second;
  if (options_.readEnvironment) {
    std::string var = "PC_" + std::string(name);
    if (const char* v = std::getenv(var.c_str())) return v;
  }
  return std::string(fallback);
}

long Pc::SettingNumber(std::string_view name, long fallback) const {
  std::string v = Setting(name, "");
  if (v.empty()) return fallback;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 0);
  return (end && *end == 0) ? n : fallback;
}

Pc& pc() {
  if (!installed) throw std::logic_error("no machine installed");
  return *installed;
}

bool HasPc() {
  return installed != nullptr;
}

void InstallPc(Pc* machine) {
  installed = machine;
}

}  // namespace platform
