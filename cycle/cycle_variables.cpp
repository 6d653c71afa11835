#include "cycle/cycle_variables.h"

#include "platform/module_state.h"

namespace cycle {

namespace {
struct CycleVariables {
  uint16_t currentMould = 0;
  uint8_t currentShot = 0;
  uint8_t currentHead = 0;
  int32_t idleTimer = 0;
  int32_t idleAlarmStart = 0;
  uint8_t idleAlarmRaised = 0;
  uint8_t skipScreenPrint = 0;
  platform::Array<uint8_t, 1, 4> barcodeIndices{};
};
platform::Global<CycleVariables> cycleVariables;
}  // namespace

uint16_t& CurrentMould = cycleVariables->currentMould;
uint8_t& CurrentShot = cycleVariables->currentShot;
uint8_t& CurrentHead = cycleVariables->currentHead;
int32_t& IdleTimer = cycleVariables->idleTimer;
int32_t& IdleAlarmStart = cycleVariables->idleAlarmStart;
uint8_t& IdleAlarmRaised = cycleVariables->idleAlarmRaised;
uint8_t& SkipScreenPrint = cycleVariables->skipScreenPrint;
platform::Array<uint8_t, 1, 4>& BarcodeIndices = cycleVariables->barcodeIndices;

}  // namespace cycle
