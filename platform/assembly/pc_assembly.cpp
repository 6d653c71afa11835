// The PC's assembly: the constructor of platform::Pc wires every device of the PC (pc/),
// the DOS services (dos/), the graphics device (graph/), the backend (backend/) and the
// kit's run-time error line (kit/); the destructor takes them apart again. It sits above
// all those folders, so none of them needs to know the others.

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/dos/overlay.h"
#include "platform/graph/graph.h"
#include "platform/host/process.h"
#include "platform/kit/errorline.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/bios.h"
#include "platform/pc/calendar.h"
#include "platform/pc/cmos.h"
#include "platform/pc/interrupts.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/pic.h"
#include "platform/pc/pit.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "platform/pc/uart.h"
#include "platform/pc/video_memory.h"

namespace platform {

Pc::Pc(PcOptions options) : options_(std::move(options)) {
  if (options_.workDir.empty()) {
    std::string here = host::CurrentFolder();
    options_.workDir = here.empty() ? std::string(".") : std::move(here);
  }
  // A new PC is a new program: every module starts from its start values.
  ResetModuleStates();
  kit::InstallRunTimeErrorLine();
  Pc* previous = HasPc() ? &pc() : nullptr;
  InstallPc(this);  // the pieces below may look at the settings through pc()
  try {
    Assemble();
  } catch (...) {
    // A setting the PC cannot be built from: the PC that was there stays installed.
    InstallPc(previous);
    throw;
  }
  InstallPc(previous);
}

// Every device reads and checks its settings as it is built.
void Pc::Assemble() {
  clock.SetPaced(options_.paced);
  StartCalendar();
  // Real mode gives a program at most the 640 KB of base memory.
  heap = std::make_unique<Heap>(static_cast<std::size_t>(SettingNumber("HEAP", 400000, 0, 655360)));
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
  screen->codePage = options_.codePage;
  keyboard = std::make_unique<Keyboard>(*this);
  printer = std::make_unique<Printer>(*this);
  overlay = std::make_unique<Overlay>(*this);
  graphics = std::make_unique<GraphicsDevice>(*this);
  backend = MakeBackend(*this);
  keyboard->SetKeySource(backend.get());
}

void Pc::ReplaceBackend(std::unique_ptr<Backend> replacement) {
  backend = std::move(replacement);
  keyboard->SetKeySource(backend.get());
}

Pc::~Pc() {
  if (keyboard) keyboard->SetKeySource(nullptr);
  if (HasPc() && &pc() == this) InstallPc(nullptr);
}

}  // namespace platform
