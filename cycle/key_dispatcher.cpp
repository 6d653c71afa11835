#include "cycle/key_dispatcher.h"

#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/standin.h"

namespace cycle {

namespace {
struct DispatcherState {
  uint16_t lastKeyWord = 0;
  int32_t plcPageTime = 0;
};
platform::Global<DispatcherState> dispatcher;
}  // namespace

uint16_t& LastKeyWord = dispatcher->lastKeyWord;
int32_t& PlcPageTime = dispatcher->plcPageTime;

bool KeyDispatcher() {
  platform::StandIn("KeyDispatcher");
  if (platform::kit::KeyPressed()) LastKeyWord = platform::kit::ReadKeyWord();
  return false;
}

}  // namespace cycle
