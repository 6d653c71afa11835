#include "cycle/idle_loop.h"

#include "cycle/collector_main.h"
#include "cycle/key_dispatcher.h"
#include "cycle/process_screen.h"
#include "platform/pc/standin.h"

namespace cycle {

void IdleLoop() {
  platform::StandIn("IdleLoop");
  for (;;) {
    ShowClock();
    KeyDispatcher();
    TestQuitKey();
  }
}

}  // namespace cycle
