/*
 * Holds the start-up mode flags in one state record, shared through references.
 */
#include "cycle/command_line.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct CommandLineFlags {
  uint8_t forWindows = 0;
  uint8_t kontor = 0;
  uint8_t noPlc = 0;
};
platform::Global<CommandLineFlags> commandLine;
}  // namespace

// Initialised in definition order, so the record must stay above.
uint8_t& ForWindowsFlag = commandLine->forWindows;
uint8_t& KontorFlag = commandLine->kontor;
uint8_t& NoPlcFlag = commandLine->noPlc;

}  // namespace cycle
