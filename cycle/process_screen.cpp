#include "cycle/process_screen.h"

#include "platform/pc/standin.h"

namespace cycle {

void DrawProcessScreen() { platform::StandIn("DrawProcessScreen"); }
void ShowDate() { platform::StandIn("ShowDate"); }
void ProcessScreenHook() { platform::StandIn("ProcessScreenHook"); }

}  // namespace cycle
