// The help routines of the kit's interactive units. Every unit that answers F1 has a routine
// pointer of its own; a program installs its help routine into each unit that takes one, and
// the unit calls it with its unit code, what asked (for a pick list: its item routine) and the
// help topic of the field, item or list. A nil pointer means no help: F1 does nothing there.
#pragma once

#include <cstdint>

namespace platform::kit {

using HelpRoutine = void (*)(uint8_t unitCode, const void* id, uint16_t topic);

// The unit codes the routines are called with.
inline constexpr uint8_t kPickUnitCode = 1;
inline constexpr uint8_t kMenuUnitCode = 2;
inline constexpr uint8_t kEntryUnitCode = 3;

extern HelpRoutine& PickHelpRoutine;
extern HelpRoutine& MenuHelpRoutine;
extern HelpRoutine& EntryHelpRoutine;

// Installs one routine into every unit.
void SetHelpRoutines(HelpRoutine routine);
// Calls the routine when one is installed; false when there is none.
bool CallHelp(HelpRoutine routine, uint8_t unitCode, const void* id, uint16_t topic);

}  // namespace platform::kit
