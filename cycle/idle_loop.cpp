#include "cycle/idle_loop.h"

#include "cycle/collector_main.h"
#include "cycle/key_dispatcher.h"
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

void IdleLoop() {
  platform::StandIn("IdleLoop");
  for (;;) {
    KeyDispatcher();
    TestQuitKey();
  }
}
uint8_t& F5Switch = cycleVariables->f5Switch;
uint8_t& F5SwitchAux = cycleVariables->f5SwitchAux;

}  // namespace cycle
