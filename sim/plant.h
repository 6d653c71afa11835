// The simulated plant of one machine: the machine model with the two flow-counter cards
// (windows D800h and D900h), the two head I/O cards (ports 300h and 380h), the two DAC boards
// (ports 1300h/1301h and 1380h/1381h) and the output port 320h on its bus. The machine takes
// its set flows from its settable table until the DAC boards are plugged in as the source:
//   plant->machine.UseFlowSource(&plant->dacBoards);
//
//   std::unique_ptr<sim::Plant> plant = sim::InstallPlant(platform::pc());
//   plant->machine.SetMeasuringAllowed(true);
//   plant->machine.PulseStrobe(plant->machine.Now() + 1'000'000, 200'000'000);
//
// The plant takes its devices off the bus when it goes before its machine; when the machine
// went first (a test's teardown) it leaves the bus alone. A new machine (a restarted program)
// needs a plant of its own.
#pragma once

#include <memory>

#include "sim/dac_board_model.h"
#include "sim/flow_card_model.h"
#include "sim/io_card_model.h"
#include "sim/machine_model.h"
#include "sim/output_port_model.h"
#include "sim/plc_peer.h"

namespace platform {
class Pc;
}

namespace sim {

inline constexpr uint16_t kFlowCard1Segment = 0xD800;
inline constexpr uint16_t kFlowCard2Segment = 0xD900;
inline constexpr uint16_t kIoCard1Base = 0x300;
inline constexpr uint16_t kIoCard2Base = 0x380;
inline constexpr uint16_t kIoCardPorts = 0x18;

class Plant {
 public:
  explicit Plant(platform::Pc& pc);
  ~Plant();
  Plant(const Plant&) = delete;
  Plant& operator=(const Plant&) = delete;

  FlowCardModel& FlowCard(int card) { return card == 2 ? flowCard2 : flowCard1; }
  IoCardModel& IoCard(int head) { return head == 2 ? ioCard2 : ioCard1; }

  platform::Pc& pc;
  MachineModel machine;
  FlowCardModel flowCard1;
  FlowCardModel flowCard2;
  IoCardModel ioCard1;
  IoCardModel ioCard2;
  DacBoardModel dacBoards;
  OutputPortModel outputPort;
  PlcPeer plc;
};

// Builds the default plant and registers its cards on the machine's bus.
std::unique_ptr<Plant> InstallPlant(platform::Pc& pc);

}  // namespace sim
