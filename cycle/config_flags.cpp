/*
 * Keeps the configuration and F5 flags in one zero-initialised record, shared by reference.
 */
#include "cycle/config_flags.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct ConfigFlags {
  uint8_t configWritten = 0;
  uint8_t f5Switch = 0;
  uint8_t f5SwitchAux = 0;
};
platform::Global<ConfigFlags> configFlags;
}  // namespace

// Assigning to such a reference writes the record's byte.
uint8_t& ConfigWritten = configFlags->configWritten;
uint8_t& F5Switch = configFlags->f5Switch;
uint8_t& F5SwitchAux = configFlags->f5SwitchAux;

}  // namespace cycle
