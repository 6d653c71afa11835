/*
 * Passes both help calls on to platform::StandIn under their own names, the topic unused, and
 * keeps the eight help colours in module state.
 */
#include "viewer/help_unit.h"

#include "platform/module_state.h"
#include "platform/pc/standin.h"

namespace viewer {

namespace {
struct HelpState {
  std::array<uint8_t, 8> colors{0x1F, 0x1E, 0x70, 0x1F, 0x1F, 0x1B, 0x1F, 0x4F};
};
platform::Global<HelpState> help;
}  // namespace

std::array<uint8_t, 8>& HelpColors = help->colors;

void OpenHelpFile() {
  platform::StandIn("OpenHelpFile");
}

void HelpHook(uint16_t /*topic*/) {
  platform::StandIn("HelpHook");
}

}  // namespace viewer
