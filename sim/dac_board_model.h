// The two DAC boards of the set flows: board 1 at ports 1300h (control) and 1301h (data)
// with channels 0..2 for components 1..3, board 2 at 1380h and 1381h with channels 3..5 for
// components 4..6. Both are write only (reads float high); the bus trace keeps the order of
// the writes, the model keeps what they did.
//
// A board takes the byte last written to its data port on each rise of control bit 2, as
// the other control bits say: bit 7 low and bit 4 low the high byte of a value (bits 11..4),
// bit 7 low and bit 4 high the set-up byte, bit 7 high with bit 6 low and bit 4 low the low
// byte (bits 3..0 in the upper half); bit 7 high, bit 6 low and bit 4 high puts the value
// together on the output. Bits 0 and 1 select the board's channel (3 selects none).
//
// As the dosing machine's set-flow source, each channel's output becomes a set flow through a
// linear characteristic: (output - zero-flow value) x g/s per step, never below 0.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/bus.h"
#include "sim/dosing_machine.h"

namespace sim {

inline constexpr uint16_t kDacBoard1Base = 0x1300;
inline constexpr uint16_t kDacBoard2Base = 0x1380;

class DacBoardModel : public platform::BusDevice, public SetFlowSource {
 public:
  DacBoardModel();

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // The value on a channel's output (0..5), 0 at power-on.
  uint16_t Output(int channel) const { return outputs_[channel]; }
  // Times a channel's output was loaded.
  int Loads(int channel) const { return loads_[channel]; }
  // Board 1 or 2: the control and data bytes last written, the set-ups taken and the last
  // set-up byte.
  uint8_t Control(int board) const { return boards_[board - 1].control; }
  uint8_t Data(int board) const { return boards_[board - 1].data; }
  int SetUps(int board) const { return boards_[board - 1].setUps; }
  uint8_t SetUpData(int board) const { return boards_[board - 1].setUpData; }

  // The characteristic of a component's channel (default 0.1 g/s per step from 0).
  void SetCharacteristic(int component, double gramsPerSecondPerStep, double zeroFlowOutput);
  double SetFlow(int component) override;  // component 1..6

 private:
  struct Board {
    uint8_t control = 0xFF;
    uint8_t data = 0;
    std::array<uint8_t, 3> high{};
    std::array<uint8_t, 3> low{};
    int setUps = 0;
    uint8_t setUpData = 0;
  };
  void Strobe(int board, uint8_t control);

  std::array<Board, 2> boards_{};
  std::array<uint16_t, 6> outputs_{};
  std::array<int, 6> loads_{};
  std::array<double, 6> perStep_{};
  std::array<double, 6> zero_{};
};

}  // namespace sim
