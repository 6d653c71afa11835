/*
 * Answers memory reads and writes as a flow-counter card whose counts come from the dosing
 * machine's flows. The busy byte and the counts are tied: reading it as ready sets readyTaken_,
 * and the next high-byte read then starts a new run of busy reads. Latch writes and input reads
 * are passed to the dosing machine.
 */
#include "sim/flow_card_model.h"

#include <algorithm>
#include <cmath>

#include "sim/dosing_machine.h"

namespace sim {

FlowCardModel::FlowCardModel(DosingMachine& dosingMachine, int card, uint16_t segment)
    : dosingMachine_(dosingMachine), card_(card), segment_(segment) {}

uint16_t FlowCardModel::Count(int channel) {
  int i = channel - 1;
  if (fixed_[i] >= 0) return static_cast<uint16_t>(std::min(fixed_[i], 0xFFFF));
  dosingMachine_.Sync();
  double flow = dosingMachine_.ActualFlow(3 * (card_ - 1) + channel);
  double count;
  if (mode_[i] == 0) {
    count = flow * scale_[i];
  } else {
    // With the defaults, 200 g/s gives 100000 / 200 = 500 here and 200 * 10 = 2000 in mode 0.
    count = flow > 0 ? period_[i] / flow : 0;  // no flow: no period measured
  }
  return static_cast<uint16_t>(std::clamp(std::lround(count), 0L, 0xFFFFL));
}

uint8_t FlowCardModel::Read(uint32_t address) {
  uint32_t offset = address - static_cast<uint32_t>(segment_) * 16;
  switch (offset) {
    case 0x04:
    case 0x06:
    case 0x08: {
      int ch = (offset - 0x04) / 2;
      // Clearing the flag keeps the other channels' reads from restarting the busy run.
      if (readyTaken_) {
        readyTaken_ = false;
        busyLeft_ = busyReads_;  // the card starts its next measurement
      }
      // Both bytes come from one snapshot, so the high byte must be read first; a flow change in
      // between can't mix two counts.
      snapshot_[ch] = Count(ch + 1);
      return static_cast<uint8_t>(snapshot_[ch] >> 8);
    }
    case 0x05:
    case 0x07:
    case 0x09:
      return static_cast<uint8_t>(snapshot_[(offset - 0x05) / 2] & 0xFF);
    case 0x21:
      ++busyByteReads_;
      if (neverReady_) return 0x01;
      if (busyLeft_ > 0) {
        --busyLeft_;
        return 0x01;
      }
      readyTaken_ = true;
      return 0x00;
    case 0x400:
      return dosingMachine_.FlowCardSecondInput(card_);
    case 0x800:
      return dosingMachine_.FlowCardInputByte(card_);
    default:
      return 0xFF;
  }
}

void FlowCardModel::Write(uint32_t address, uint8_t value) {
  uint32_t offset = address - static_cast<uint32_t>(segment_) * 16;
  switch (offset) {
    case 0x00:
    case 0x01:
    case 0x02:
      mode_[offset] = value;
      break;
    case 0x03:
      if (value == 1) {
        ++parameterBlocks_;
        busyLeft_ = busyReads_;
        readyTaken_ = false;
      }
      break;
    case 0x20:
      param20_ = value;
      break;
    case 0x22:
      param22_ = value;
      break;
    case 0x400:
      latch_ = value;
      dosingMachine_.FlowCardOutputWritten(card_, value);
      break;
    default:
      break;
  }
}

}  // namespace sim
