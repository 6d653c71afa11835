#include "games/pending_exec.h"

#include "platform/dos/dos.h"
#include "platform/pc/standin.h"

namespace platform::dos {

// No program can be started yet: every start finds no such program (DOS error 2).
void Exec(std::string_view /*program*/, std::string_view /*tail*/) {
  StandIn("Exec");
  DosError = 2;
}

uint16_t DosExitCode() {
  StandIn("DosExitCode");
  return 0;
}

}  // namespace platform::dos
