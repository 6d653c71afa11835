#include "cycle/idle_loop.h"

#include "cycle/collector_main.h"
#include "cycle/key_dispatcher.h"
#include "cycle/process_screen.h"
#include "platform/pc/module_state.h"
#include "platform/pc/standin.h"

namespace cycle {

namespace {
struct CycleVariables {
  uint16_t currentMould = 0;
  uint8_t currentShot = 0;
  uint8_t currentHead = 0;
  uint8_t configWritten = 0;
  uint8_t f5Switch = 0;
  uint8_t f5SwitchAux = 0;
  int32_t idleTimer = 0;
  int32_t idleAlarmStart = 0;
  uint8_t idleAlarmRaised = 0;
  uint8_t skipScreenPrint = 0;
  uint8_t pageRequest = 0;
  platform::Array<uint8_t, 1, 4> barcodeIndices{};
};
platform::Global<CycleVariables> cycleVariables;
}  // namespace

uint16_t& CurrentMould = cycleVariables->currentMould;
uint8_t& CurrentShot = cycleVariables->currentShot;
uint8_t& CurrentHead = cycleVariables->currentHead;
uint8_t& ConfigWritten = cycleVariables->configWritten;
int32_t& IdleTimer = cycleVariables->idleTimer;
int32_t& IdleAlarmStart = cycleVariables->idleAlarmStart;
uint8_t& IdleAlarmRaised = cycleVariables->idleAlarmRaised;
uint8_t& SkipScreenPrint = cycleVariables->skipScreenPrint;
uint8_t& PageRequest = cycleVariables->pageRequest;
platform::Array<uint8_t, 1, 4>& BarcodeIndices = cycleVariables->barcodeIndices;

void IdleLoop() {
  platform::StandIn("IdleLoop");
  for (;;) {
    ShowClock();
    KeyDispatcher();
    TestQuitKey();
  }
}
uint8_t& F5Switch = cycleVariables->f5Switch;
uint8_t& F5SwitchAux = cycleVariables->f5SwitchAux;

}  // namespace cycle
