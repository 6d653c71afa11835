/*
 * Keeps two shot-sequence flags in module state, both 0 at start; the references must be defined
 * after pending.
 */
#include "cycle/pending_idle.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct PendingIdleState {
  uint8_t endedByAlarm = 0;
  uint8_t closingAborted = 0;
};
platform::Global<PendingIdleState> pending;
}  // namespace

uint8_t& EndedByAlarm = pending->endedByAlarm;
uint8_t& ClosingAborted = pending->closingAborted;

}  // namespace cycle
