/*
 * Stores the last byte written to the port and counts its writes.
 */
#include "sim/output_port_model.h"

namespace sim {

uint8_t OutputPortModel::In8(uint16_t) {
  return 0xFF;
}

void OutputPortModel::Out8(uint16_t port, uint8_t value) {
  if (port != kOutputPort) return;
  lines_ = value;
  ++writes_;
}

}  // namespace sim
