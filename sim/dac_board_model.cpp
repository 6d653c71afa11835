/*
 * Decodes port writes to two DAC boards and turns the loaded values into set flows. Out8 latches
 * data and control bytes and calls Strobe on a rise of control bit 2. Strobe stores half values or
 * joins them on an output, which SetFlow then scales.
 */
#include "sim/dac_board_model.h"

#include <algorithm>

namespace sim {

DacBoardModel::DacBoardModel() {
  perStep_.fill(0.1);
}

uint8_t DacBoardModel::In8(uint16_t) {
  return 0xFF;
}

void DacBoardModel::Out8(uint16_t port, uint8_t value) {
  const int board = port >= kDacBoard2Base ? 2 : 1;
  Board& b = boards_[board - 1];
  const uint16_t base = board == 1 ? kDacBoard1Base : kDacBoard2Base;
  if (port == base + 1) {
    b.data = value;
    return;
  }
  if (port != base) return;
  // The power-on control value 0xFF has bit 2 set, so a first write with it set is no rise; it
  // must go low first.
  const bool rise = !(b.control & 0x04) && (value & 0x04);
  b.control = value;
  if (rise) Strobe(board, value);
}

void DacBoardModel::Strobe(int board, uint8_t control) {
  Board& b = boards_[board - 1];
  const bool bit7 = control & 0x80, bit6 = control & 0x40, bit4 = control & 0x10;
  if (!bit7 && !bit4) {
    if ((control & 3) != 3) b.high[control & 3] = b.data;
    return;
  }
  if (!bit7 && bit4) {
    ++b.setUps;
    b.setUpData = b.data;
    return;
  }
  if (bit6 || (control & 3) == 3) return;
  const int local = control & 3;
  if (!bit4) {
    b.low[local] = b.data;
    return;
  }
  const int channel = 3 * (board - 1) + local;
  // High 0x7F and low 0xF0 join to 0x7FF; the low byte's bottom four bits are dropped.
  outputs_[channel] = static_cast<uint16_t>(b.high[local] << 4 | b.low[local] >> 4);
  ++loads_[channel];
}

void DacBoardModel::SetCharacteristic(int component, double gramsPerSecondPerStep,
                                      double zeroFlowOutput) {
  if (component < 1 || component > 6) return;
  perStep_[component - 1] = gramsPerSecondPerStep;
  zero_[component - 1] = zeroFlowOutput;
}

double DacBoardModel::SetFlow(int component) {
  if (component < 1 || component > 6) return 0.0;
  const int c = component - 1;
  return std::max(0.0, (outputs_[c] - zero_[c]) * perStep_[c]);
}

}  // namespace sim
