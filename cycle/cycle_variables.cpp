/*
 * Holds one struct with the state of the running cycle and publishes each field under its own
 * global name as a reference. A write through any of these names lands in that struct at once, so
 * all users see the same value. Nothing here checks ranges or changes a value after start-up.
 */
#include "cycle/cycle_variables.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
// The zero defaults stand for no mould, no shot and no head; with shot 0, SelectShotHead leaves
// CurrentHead as it is.
struct CycleVariables {
  uint16_t currentMould = 0;
  uint8_t currentShot = 0;
  uint8_t currentHead = 0;
  int32_t idleTimer = 0;
  int32_t idleAlarmStart = 0;
  uint8_t idleAlarmRaised = 0;
  uint8_t skipScreenPrint = 0;
  platform::Array<uint8_t, 1, 4> barcodeIndices{};
  uint16_t positionFlags = 0;
  platform::Array<platform::Real6, 1, 2> plcMouldTemperature{};
  platform::PString<24> plcMouldName{};
  uint8_t cycleEngaged = 0;
  uint8_t endedByAlarm = 0;
  uint8_t closingAborted = 0;
  uint8_t clearBlockPending = 0;
  uint32_t passCount = 0;
};
platform::Global<CycleVariables> cycleVariables;
}  // namespace

// Globals of one file are initialised in order of definition, so cycleVariables has to stay above
// these references, which bind through it.
uint16_t& CurrentMould = cycleVariables->currentMould;
uint8_t& CurrentShot = cycleVariables->currentShot;
uint8_t& CurrentHead = cycleVariables->currentHead;
int32_t& IdleTimer = cycleVariables->idleTimer;
int32_t& IdleAlarmStart = cycleVariables->idleAlarmStart;
uint8_t& IdleAlarmRaised = cycleVariables->idleAlarmRaised;
uint8_t& SkipScreenPrint = cycleVariables->skipScreenPrint;
platform::Array<uint8_t, 1, 4>& BarcodeIndices = cycleVariables->barcodeIndices;
uint16_t& PositionFlags = cycleVariables->positionFlags;
platform::Array<platform::Real6, 1, 2>& PlcMouldTemperature = cycleVariables->plcMouldTemperature;
platform::PString<24>& PlcMouldName = cycleVariables->plcMouldName;
uint8_t& CycleEngaged = cycleVariables->cycleEngaged;
uint8_t& EndedByAlarm = cycleVariables->endedByAlarm;
uint8_t& ClosingAborted = cycleVariables->closingAborted;
uint8_t& ClearBlockPending = cycleVariables->clearBlockPending;
uint32_t& PassCount = cycleVariables->passCount;

}  // namespace cycle
