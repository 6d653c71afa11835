#include "cycle/collector_main.h"

#include "platform/pc/module_state.h"

namespace cycle {

namespace {
struct CommandLineFlags {
  uint8_t forWindows = 0;
  uint8_t kontor = 0;
  uint8_t noPlc = 0;
};
platform::Global<CommandLineFlags> flags;
}  // namespace

uint8_t& ForWindowsFlag = flags->forWindows;
uint8_t& KontorFlag = flags->kontor;
uint8_t& NoPlcFlag = flags->noPlc;

}  // namespace cycle
