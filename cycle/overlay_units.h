// The separately loaded units that the cycle calls from several places: the event journal
// (SystemEventUnit), the error-buffer unit (error-buffer page, faulty-shot handler, stop
// test) and the warning unit.
#pragma once

#include "cycle/error_buffer_unit.h"
#include "cycle/event_journal.h"
#include "cycle/warning_unit.h"
