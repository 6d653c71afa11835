/*
 * Collects the alarm codes of a pass in a list and its warnings in a bit set, from which
 * AccumulateWarnings gathers the shot's set before ClearErrorBuffer empties the pass.
 */
#include "cycle/error_buffer.h"

#include "cycle/cycle_variables.h"
#include "machine/set_flow_output.h"
#include "platform/module_state.h"

namespace cycle {

namespace {
struct ErrorBufferState {
  ErrorBufferType errorBuffer;
  uint32_t warningSet = 0;
  uint32_t loggedWarningSet = 0;
};
platform::Global<ErrorBufferState> errors;
}  // namespace

ErrorBufferType& ErrorBuffer = errors->errorBuffer;
uint32_t& WarningSet = errors->warningSet;
uint32_t& LoggedWarningSet = errors->loggedWarningSet;

void ClearErrorBuffer() {
  // Zeroing the slots matters as much as the count: HandleFaultyShot reads codes up to the first
  // 0.
  ErrorBuffer.ErrorCodes.Fill(0);
  ErrorBuffer.ErrorCount = 0;
  ErrorBuffer.ErrorInShot = false;
  ErrorBuffer.MeasurementErrorSeen = false;
  WarningSet = 0;
}

void AddError(uint16_t Code) {
  // Storing comes before counting. The 50th code fills slot 49 and moves the count to 50; the 51st
  // fills slot 50 and the count stays 50.
  ErrorBuffer.ErrorCodes[ErrorBuffer.ErrorCount] = Code;
  if (ErrorBuffer.ErrorCount < kLastErrorSlot) ++ErrorBuffer.ErrorCount;
  ErrorBuffer.ErrorInShot = true;
  if (Code < 100) ErrorBuffer.MeasurementErrorSeen = true;
}

void AddWarning(uint8_t Code) {
  WarningSet |= WarningBit(Code);
}

void AccumulateWarnings() {
  LoggedWarningSet |= WarningSet;
}

void ClearLoggedWarnings() {
  LoggedWarningSet = 0;
}

void SelectShotHead() {
  if (CurrentShot >= 1 && CurrentShot <= 3) CurrentHead = machine::HeadsPerShot[CurrentShot];
}

void MouldMissingHook(uint16_t) {}

}  // namespace cycle
