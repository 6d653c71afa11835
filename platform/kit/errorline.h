// The run-time error line of the kit's programs: at the end of a program that stops on a
// run-time error, the line goes to its text screen at the cursor, as the kit's programs
// showed it; a plain DOS program writes it to standard output.
#pragma once

namespace platform::kit {

// Puts the kit's writer in the run-time library's error-line hook; the PC's assembly calls it.
void InstallRunTimeErrorLine();

}  // namespace platform::kit
