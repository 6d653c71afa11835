// DAC boards, set-flow output and the component port. (Storage of the working copy of the
// current mould's record; the routines come later.)
#pragma once

#include "services/mould_pager.h"

namespace machine {

// A working copy of the current mould's record, taken from the mould page by the set-point
// routines; zeroed with the page when a mould file cannot be read.
extern services::MouldRecord& CurrentMouldRecord;

}  // namespace machine
