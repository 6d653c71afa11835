// The simulated plant on one PC: the dosing machine with the two flow-counter cards
// (windows D800h and D900h), the two head I/O cards (ports 300h and 380h), the two DAC boards
// (ports 1300h/1301h and 1380h/1381h) and the output port 320h on the PC's bus. The dosing
// machine takes its set flows from its settable table until the DAC boards are plugged in as
// the source:
//   plant->dosingMachine.UseFlowSource(&plant->dacBoards);
//
//   std::unique_ptr<sim::Plant> plant = sim::InstallPlant(platform::pc());
//   plant->dosingMachine.SetMeasuringAllowed(true);
//   plant->dosingMachine.PulseStrobe(plant->dosingMachine.Now() + 1'000'000, 200'000'000);
//
// The plant tells the PC's clock what it has planned (NextEvent), so that a stalled program
// that catches up never has PC time jump over a strobe, a head transition or an exchange
// with the PLC. The plant takes its devices off the bus when it goes before its PC; when the PC
// went first (a test's teardown) the registrations are gone already. A new PC (a restarted program)
// needs a plant of its own.
#pragma once

#include <memory>
#include <vector>

#include "platform/pc/bus.h"
#include "platform/pc/clock.h"
#include "platform/pc/uart.h"
#include "sim/cycle_sequencer.h"
#include "sim/dac_board_model.h"
#include "sim/dosing_machine.h"
#include "sim/flow_card_model.h"
#include "sim/io_card_model.h"
#include "sim/line_faults.h"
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
  DosingMachine dosingMachine;
  FlowCardModel flowCard1;
  FlowCardModel flowCard2;
  IoCardModel ioCard1;
  IoCardModel ioCard2;
  DacBoardModel dacBoards;
  OutputPortModel outputPort;
  PlcPeer plc;
  // The PLC's line: clean unless a rate of faulty bytes is set.
  LineFaults plcLine{plc};
  // The dosing machine's cycles, when a scenario runs them.
  CycleSequencer sequencer{dosingMachine, plc};

  // The PC time of the plant's next planned event: the dosing machine's next action or head
  // transition; kNever when nothing is planned. While an exchange with the PLC may be under
  // way (less than kLineQuietNs since the last byte the PLC took: its answer and the PC's line
  // time-outs lie within) that byte's time, which is past: PC time must run as it is.
  int64_t NextEvent() const;
  static constexpr int64_t kLineQuietNs = 3'000'000'000;

 private:
  // Declared last, so they go first: the PC's bus and lines let go of the plant before its
  // devices and its PLC are gone.
  std::vector<platform::BusRegistration> registrations_;
  std::vector<platform::Handle<platform::Uart>> plcLines_;
  platform::ScheduleSource schedule_;
};

// Builds the default plant and registers its cards on the PC's bus.
std::unique_ptr<Plant> InstallPlant(platform::Pc& pc);

}  // namespace sim
