// The menu's "Profile print": prints the profile of every shot record of the day logs that
// the search parameters select (date and time range, mould), one block per record as the
// collector prints it after a cycle, until the printer fails or Esc stops it.
#pragma once

namespace tools {

void ProfilePrintMenu();

}  // namespace tools
