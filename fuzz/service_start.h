// What the service program sets up before its units run: the module initialisations, the
// printer, and the shift file its search reads.
#pragma once

namespace fuzz {

void StartServiceUnits();

}  // namespace fuzz
