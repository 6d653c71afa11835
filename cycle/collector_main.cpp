#include "cycle/collector_main.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "cycle/command_line.h"
#include "cycle/config_load.h"
#include "cycle/control_log_sampling.h"
#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/idle_loop.h"
#include "cycle/key_dispatcher.h"
#include "cycle/overlay_units.h"
#include "cycle/position_table.h"
#include "cycle/process_screen.h"
#include "help/help_unit.h"
#include "help/pick_items.h"
#include "machine/flow_cards.h"
#include "machine/flow_regulation.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "machine/sinec_l1.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/help_routines.h"
#include "platform/kit/keys.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/data_files.h"
#include "services/interval_timer.h"
#include "services/log_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace cycle {

namespace {
struct CollectorMainState {
  platform::ExitProcedure savedExitProc = nullptr;
  platform::FarPointer savedInt0AVector{};
  bool hooked = false;
  uint32_t ioCardIrqCount = 0;
};
platform::Global<CollectorMainState> collector;

using platform::kit::kKeyQ;
constexpr uint8_t kIoCardVector = 0x0A;

const services::VariantText kDriveMissing = {"Drive D: does not exist. Make a hardware reset now.",
                                             "Drive D: no existe haga un reset harware ahora     "};

bool Hooking() {
  return !ForWindowsFlag && !KontorFlag;
}

// A heap block of the start-up that cannot be had ends the program as a window would.
void Take(bool taken) {
  if (!taken) services::FatalOutOfMemory();
}
}  // namespace

platform::FarPointer& SavedInt0AVector = collector->savedInt0AVector;
uint32_t& IoCardIrqCount = collector->ioCardIrqCount;

void MainBlock() {
  // The overlay start-up runs before every other initialisation.
  services::InitOverlays();
  help::StartupResetInit();
  platform::pc().printer->Open();  // LPT1 in raw mode for the whole run
  services::CommonDeclInit();
  services::VectorSlotsInit();
  services::TimerInit();
  services::CollectorDeclInit();
  services::KeyToolsInit();
  CollectorMain();
}

void ReadCommandLine() {
  ForWindowsFlag = 0;
  KontorFlag = 0;
  NoPlcFlag = 0;
  if (platform::dos::ParamCount() < 1) return;
  std::string word = platform::dos::ParamStr(1);
  std::transform(word.begin(), word.end(), word.begin(), [](unsigned char c) {
    return static_cast<char>(c >= 'a' && c <= 'z' ? c - 32 : c);
  });
  if (word == "FORWINDOWS") ForWindowsFlag = 1;
  if (word == "KONTOR") KontorFlag = 1;
  if (word == "NOPLC") NoPlcFlag = 1;
}

void IoCardInterrupt() {
  machine::IoCard1OutputShadow |= 0x40;
  platform::Out8(0x304, machine::IoCard1OutputShadow);
  machine::IoCard2OutputShadow |= 0x40;
  platform::Out8(0x384, machine::IoCard2OutputShadow);
  ++IoCardIrqCount;
  platform::EnableInterrupts();
  platform::Out8(0x20, 0x20);  // end of interrupt
}

void RestoreIoCardInterrupt() {
  platform::ExitProc = collector->savedExitProc;
  if (collector->hooked) {
    // The IRQ2 mask bit set at start-up stays set.
    platform::DisableInterrupts();
    platform::SetIntVec(kIoCardVector, SavedInt0AVector);
    platform::EnableInterrupts();
  }
}

void TestQuitKey() {
  if (!platform::kit::KeyPressed()) return;
  LastKeyWord = platform::kit::ReadKeyWord();
  if (LastKeyWord != kKeyQ) return;
  platform::kit::ReadLn();
  platform::Halt(0);
}

void CollectorMain() {
  using namespace platform::kit;
  // 1. The command line.
  ReadCommandLine();
  // 2. The exit procedure, whatever the flags.
  collector->savedExitProc = platform::ExitProc;
  platform::ExitProc = RestoreIoCardInterrupt;
  // 3. The interrupt hook with IRQ2 masked, and the early serial set-up.
  if (Hooking()) {
    platform::DisableInterrupts();
    SavedInt0AVector = platform::GetIntVec(kIoCardVector);
    platform::SetIntVec(kIoCardVector, platform::InterruptProcAddress(IoCardInterrupt));
    collector->hooked = true;
    platform::EnableInterrupts();
    IoCardIrqCount = 0;
    ActualValues = ActualValuesRecord{};
    platform::Out8(0x21, static_cast<uint8_t>(platform::In8(0x21) | 0x04));
    machine::InitSerialPort();
  }
  // 4. The five heap blocks, the regulation states and the PLC buffers.
  Take(TakeControlLogBuffer());
  for (int k = 1; k <= 6; ++k) machine::RegulationState[k].DacValue = 0;
  Take(services::TakeIULogImage());
  Take(services::TakeMouldPageBuffer());
  Take(services::TakeMultiPositionTable());
  Take(services::TakeConsumptionRecord());
  machine::PlcReceiveBuffer.Fill(0);
  machine::PlcTransmitBuffer.Fill(0);
  // 5. Every flow-counter output off, at the cards' fixed addresses.
  machine::FlowCard1OutputShadow = 0;
  platform::MemWrite8(machine::kFlowCard1Segment, machine::kFlowCardOutputOffset, 0);
  machine::FlowCard2OutputShadow = 0;
  platform::MemWrite8(machine::kFlowCard2Segment, machine::kFlowCardOutputOffset, 0);
  // 6. The start-up screen.
  LastKeyWord = 0;
  TextBackground(0);
  ClrScr();
  if (!services::IsSpanish()) WriteLn(std::string("English version ") + "1.13");
  // 7. The help file.
  help::HelpAttributes = help::HelpColors;
  help::OpenHelpFile();
  SetHelpRoutines(help::HelpHook);
  // 8. Drive D: is reported when missing, not fatal.
  if (!DriveExists('D')) {
    WriteLn(kDriveMissing());
    ReadLn();
  }
  // 9. The configuration, with the cards, the serial port and the output port.
  LoadConfiguration();
  // The day files already there: appending and counting go on where the last run left off.
  services::ScanDayLogs();
  // 10. The DAC boards and the set points.
  if (Hooking()) {
    machine::InitDacBoards(0);
    machine::InitDacBoards(0);
    machine::ResetSetPoints(1);
    machine::ResetSetPoints(2);
  }
  // 11. The process screen.
  DrawProcessScreen();
  ShowDate();
  machine::DecodePlcDisplayValues();
  ProcessScreenHook();
  // 12. Outputs, counters and the cycle variables.
  IdleTimer = CurrentTime();
  machine::StrobeLatch = false;  // a strobe already active counts as a new one
  machine::SetFlowCardOutput5(true);
  SkipScreenPrint = 0;
  HiddenCursor();
  ClearErrorBuffer();
  machine::Rk512ErrorCount = 0;
  machine::SinecL1ErrorCount = 0;
  machine::SinecL1ShortCount = 0;
  machine::FlowCardReinitCount = 0;
  PlcPageTime = -4000;
  CurrentShot = 1;
  WarningUnitStart(1);
  IdleAlarmStart = TimeMs();
  IdleAlarmRaised = 1;
  SystemEventTick(1);
  RecordSystemEvent(1, 60, 0, "System");  // program start
  // 13. The machine cycle.
  IdleLoop();
}

}  // namespace cycle
