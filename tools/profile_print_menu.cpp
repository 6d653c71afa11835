/*
 * Opens the shared search form in its profile-print mode.
 */
#include "tools/profile_print_menu.h"

#include "tools/log_search.h"

namespace tools {

void ProfilePrintMenu() {
  EditSearchParameters(true);
}

}  // namespace tools
