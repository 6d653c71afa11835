/*
 * Searches for the mask, waits for one key and, on Enter, builds the full upper-case name of the
 * first match.
 */
#include "robot/pending_picker.h"

#include <cctype>

#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/standin.h"

namespace robot {

namespace {
struct PickerState {
  std::array<uint8_t, 6> colors{};
};
platform::Global<PickerState> picker;
}  // namespace

std::array<uint8_t, 6>& PickerColors = picker->colors;

// Offers the first file of the search only: Enter takes it, any other key leaves.
uint16_t PickFile(std::string_view mask, uint8_t attr, int, int, int, int, std::string& name) {
  platform::StandIn("PickFile");
  // Cleared first, so both early returns leave an empty name.
  name.clear();
  platform::dos::SearchRec s;
  platform::dos::FindFirst(mask, attr, s);
  if (platform::dos::DosError != 0) return 1;
  if ((platform::kit::ReadKeyWord() & 0xFF) != 0x0D) return 1;
  // The folder part of the mask goes before the found name: "robot\*.rbp" and "A.RBP" give
  // "ROBOT\A.RBP".
  std::size_t slash = mask.find_last_of("\\/:");
  name = std::string(slash == std::string_view::npos ? "" : mask.substr(0, slash + 1)) + s.name;
  // The unsigned cast matters because toupper is undefined for negative char values.
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return 0;
}

}  // namespace robot
