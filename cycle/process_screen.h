// The collector's process screen. (Stand-ins until the screen is written.)
#pragma once

namespace cycle {

void DrawProcessScreen();
void ShowDate();
void ProcessScreenHook();

}  // namespace cycle
