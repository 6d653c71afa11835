// Load steps of two separately loaded units, entered from every configuration load after
// the servo parameters are read and before the cards are set up: the control-log unit's
// (which finds the numbers of the control-log files present) and the load-hook unit's. Both
// take no arguments and return nothing the load relies on.
#pragma once

namespace cycle {

void ControlLogLoad();
void LoadHook();

}  // namespace cycle
