// Error buffer, alarm and warning codes. Every supervising routine reports an alarm (a code
// kept in the ErrorBuffer: the cycle may give the shot up on it) or a warning (a bit of the
// WarningSet: logged and reported only). The buffer and the set describe one measuring pass;
// the LoggedWarningSet gathers the warnings of a shot for its log record.
//
// Codes (components k = 1..6; 1..3 mixing head 1, 4..6 mixing head 2):
//   2k-1 / 2k  flow of component k above / below its limit          (alarm and warning)
//   13..24     temperatures, 25..36 pressures of components 1..6     (alarm and warning)
//   37..40     mould temperatures 1 and 2 above / below              (alarm and warning)
//   41..44     shot time of head 1, 2 above / below                  (alarm)
//   45 preset counter run down, 48 / 57 head 1 / 2 did not open, 49 position without a
//   mould, 50 set flow outside the regulator range                    (alarm)
//   47 / 52    shot weight below / above                              (alarm and warning)
//   58 / 59    total weight above / below, 60 / 61 total time above / below (58, 59 also
//              warnings)
//   1000 + n   PLC fault bit n came, 2000 + n PLC message bit n came (alarm)
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace cycle {

inline constexpr int kErrorSlots = 51;
inline constexpr uint16_t kLastErrorSlot = 50;

struct ErrorBufferType {
  // The codes of the pass in the order raised; 0 = empty slot. After 50 codes every further
  // code goes into slot 50, which then always holds the most recent one.
  platform::Array<uint16_t, 0, 50> ErrorCodes;
  uint16_t ErrorCount = 0;  // slot of the next code; stops at 50
  bool ErrorInShot = false;
  // A measured-value, time, weight or cycle alarm (a code below 100), as opposed to a PLC
  // event code.
  bool MeasurementErrorSeen = false;
  // Shot time above its maximum (set with code 41 or 43); not cleared with the buffer.
  bool ShotTimeHigh = false;
};

extern ErrorBufferType& ErrorBuffer;
// Warning code c is bit (c - 1) mod 32: codes 33 and above share the bits of 1 to 32.
extern uint32_t& WarningSet;
// The warnings gathered for the shot (or the total) record.
extern uint32_t& LoggedWarningSet;

// Empties the buffer and the WarningSet (not the LoggedWarningSet, not ShotTimeHigh).
void ClearErrorBuffer();
void AddError(uint16_t Code);
void AddWarning(uint8_t Code);
// LoggedWarningSet := LoggedWarningSet or WarningSet.
void AccumulateWarnings();
void ClearLoggedWarnings();
// The bit of a warning code in the sets.
constexpr uint32_t WarningBit(uint8_t code) {
  return uint32_t(1) << ((code - 1u) % 32u);
}

// CurrentHead := the head of the current shot 1..3 (HeadsPerShot); other shots leave it.
void SelectShotHead();
// Called by the cycle with 12 when the position selects no mould; changes nothing.
void MouldMissingHook(uint16_t Code);

}  // namespace cycle
