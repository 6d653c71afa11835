// Position table, shot counting and the drive test. (Stand-in until the module is written.)
#pragma once

namespace cycle {

// True when the drive can be selected (a lower-case letter is taken as no drive).
bool DriveExists(char drive);

}  // namespace cycle
