#include "cycle/config_load.h"

#include "cycle/analog_inputs.h"
#include "cycle/load_units.h"
#include "cycle/page_requests.h"
#include "cycle/position_table.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/serial_link.h"
#include "machine/set_flow_output.h"
#include "platform/module_state.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/plc_event_file.h"
#include "services/preset_counters.h"

namespace cycle {

namespace {
struct ConfigLoadState {
  uint8_t configReloaded = 0;
};
platform::Global<ConfigLoadState> configLoad;

// Output byte of both I/O cards before their set-up: every output off except bit 4.
constexpr uint8_t kIoCardStartOutputs = 0xEF;
}  // namespace

uint8_t& ConfigReloaded = configLoad->configReloaded;

void LoadConfiguration() {
  services::InitDefaults();
  services::ReadConfigFile();
  services::ReadUserFile();
  // A page changed in memory (a mould name from the PLC) is dropped here, not written back.
  services::InitMouldPages(services::MouldPages);
  services::ReadPresetFile();
  services::ReadToleranceFile();
  services::ReadSystemFile();
  services::ReadConsumptionFile();
  services::ReadPlcEventFile();
  services::ReadProfileSettingsFile();
  services::ReadSideConfigFile();
  services::ReadBarcodeTextFile();
  services::ReadIULog();
  services::ReadMultiPositionFile();
  // Needs the configuration, the mould files and the multi-position table read above.
  BuildPositionTable();
  services::ReadServoFile();
  ControlLogLoad();
  LoadHook();

  // The cards, the serial port and the output port in their start state.
  machine::InitFlowCards();
  platform::Out8(machine::kIoCard1Base + machine::kIoDigitalOffset, kIoCardStartOutputs);
  machine::IoCard1OutputShadow = kIoCardStartOutputs;
  platform::Out8(machine::kIoCard2Base + machine::kIoDigitalOffset, kIoCardStartOutputs);
  machine::IoCard2OutputShadow = kIoCardStartOutputs;
  machine::InitIoCards();
  ClearAnalogBuffers();
  machine::SetFlowCardOutput3(false);
  ConfigReloaded = 1;
  PageRequest = 0;
  machine::InitSerialPort();
  machine::ComponentPortShadow = 0;
  machine::OutputComponentMask(0);
}

}  // namespace cycle
