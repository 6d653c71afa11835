// The collector's separately loaded interactive units that the key dispatcher and the idle
// loop enter at fixed points: the setup menu (EscMenuUnit), the two variants of the PLC
// display page with its access test (PlcPageUnitA, PlcPageUnitB, pages/plc_page.h), the
// control-log page (ControlLogUnit, pages/control_log_page.h), the editor launch (EditorLaunchUnit,
// pages/editor_launch.h), the Ctrl-G action (CtrlGUnit), the idle-time action (IdleTimeUnit), and
// the profile print (ProfilePrintUnit, pages/profile_print.h) of print mode "Profiles" at the end
// of a cycle. Each page leaves the screen as it found it.
#pragma once

#include <cstdint>
#include <string_view>

#include "cycle/pages/control_log_page.h"
#include "cycle/pages/ctrl_g_action.h"
#include "cycle/pages/editor_launch.h"
#include "cycle/pages/plc_page.h"
#include "cycle/pages/profile_print.h"

namespace cycle {

// Set by the setup menu while its pages are locked; the PLC display page needs it 0.
extern uint8_t& AccessLock;

// The setup menu (Esc), after the configuration was reloaded; sets ConfigWritten when it
// wrote "Config.dat".
void EscMenu();
// Called from the idle loop with 1 when the idle time has passed.
void IdleTimeElapsed(uint8_t flag);

}  // namespace cycle
