/*
 * Builds the plant's devices around one dosing machine and connects them to the PC's bus,
 * simulated serial lines and clock. From then on bus accesses drive the devices, while the clock
 * asks NextEvent how far the plant has planned.
 */
#include "sim/plant.h"

#include "platform/pc/pc.h"
#include "platform/pc/uart.h"

namespace sim {

Plant::Plant(platform::Pc& thePc)
    : pc(thePc),
      dosingMachine(thePc.clock),
      flowCard1(dosingMachine, 1, kFlowCard1Segment),
      flowCard2(dosingMachine, 2, kFlowCard2Segment),
      ioCard1(dosingMachine, 1, kIoCard1Base),
      ioCard2(dosingMachine, 2, kIoCard2Base) {
  // The port ranges include their last port: card 1 takes 300h to 317h.
  registrations_.push_back(
      pc.bus.RegisterWindow(kFlowCard1Segment, FlowCardModel::kWindowSize, &flowCard1));
  registrations_.push_back(
      pc.bus.RegisterWindow(kFlowCard2Segment, FlowCardModel::kWindowSize, &flowCard2));
  registrations_.push_back(
      pc.bus.RegisterPorts(kIoCard1Base, kIoCard1Base + kIoCardPorts - 1, &ioCard1));
  registrations_.push_back(
      pc.bus.RegisterPorts(kIoCard2Base, kIoCard2Base + kIoCardPorts - 1, &ioCard2));
  registrations_.push_back(pc.bus.RegisterPorts(kDacBoard1Base, kDacBoard1Base + 1, &dacBoards));
  registrations_.push_back(pc.bus.RegisterPorts(kDacBoard2Base, kDacBoard2Base + 1, &dacBoards));
  registrations_.push_back(pc.bus.RegisterPorts(kOutputPort, kOutputPort, &outputPort));
  // The collector's PLC port depends on the configuration, "NOPLC" and the BIOS signature:
  // the one PLC sits on both simulated lines.
  for (auto& uart : pc.uart)
    if (uart && uart->Backing() == platform::SerialBacking::Sim)
      plcLines_.push_back(uart->Connect(plcLine));
  // Registered last, when everything NextEvent reads is already built.
  schedule_ = pc.clock.AddScheduleSource([this] { return NextEvent(); });
}

int64_t Plant::NextEvent() const {
  const int64_t lastByte = plc.LastByteAt();
  // With the last byte at 10 s, a call at 12 s returns 10 s; from 13 s on the dosing machine's
  // next event counts again.
  if (pc.clock.Now() - lastByte < kLineQuietNs) return lastByte;
  return dosingMachine.NextEvent();
}

Plant::~Plant() = default;

std::unique_ptr<Plant> InstallPlant(platform::Pc& pc) {
  return std::make_unique<Plant>(pc);
}

}  // namespace sim
