// DAC boards, set-flow output and the component port. (Stand-ins until it is written.)
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "services/mould_pager.h"

namespace machine {

// Regulation state of one component: the DAC value now on its output, among others.
struct RegulationEntry {
  int32_t dacValue = 0;
};
extern platform::Array<RegulationEntry, 1, 6>& RegulationState;

void InitDacBoards(uint8_t data);

// A working copy of the current mould's record, taken from the mould page by the set-point
// routines; zeroed with the page when a mould file cannot be read.
extern services::MouldRecord& CurrentMouldRecord;

}  // namespace machine
