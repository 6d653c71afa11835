// A flow-counter card as a memory window (card 1 at segment D800h, card 2 at D900h). Written
// registers and read registers are apart, as on the card:
//   written  +00h..+02h measuring mode of channels 1..3, +03h parameters done,
//            +20h and +22h parameter bytes, +400h output latch
//   read     +04h, +06h, +08h counts of channels 1..3 (16-bit, high byte first),
//            +21h busy byte (0 = counts ready), +400h second input byte,
//            +800h input byte (active low)
// Everything else reads FFh and ignores writes. The counts follow the dosing machine's actual
// flows: in mode 0 the count rises with the flow, in any other mode it is a period that falls as
// the flow rises.
#pragma once

#include <array>
#include <cstdint>

#include "platform/pc/bus.h"

namespace sim {

class DosingMachine;

class FlowCardModel : public platform::BusDevice {
 public:
  static constexpr uint32_t kWindowSize = 0x1000;

  FlowCardModel(DosingMachine& dosingMachine, int card, uint16_t segment);

  uint8_t Read(uint32_t address) override;
  void Write(uint32_t address, uint8_t value) override;

  uint16_t Segment() const { return segment_; }

  // Busy byte: after each taking of the counts (and after a parameter block) it reads
  // non-zero for this many reads, then 0. Never ready: it reads non-zero for good.
  void SetBusyReads(int reads) {
    busyReads_ = reads;
    busyLeft_ = reads;
  }
  void SetNeverReady(bool never) { neverReady_ = never; }
  int BusyByteReads() const { return busyByteReads_; }

  // Count per g/s in mode 0; count x flow in the period modes. Channel 1..3.
  void SetCountScale(int channel, double countsPerGramPerSecond) {
    scale_[channel - 1] = countsPerGramPerSecond;
  }
  void SetPeriodConstant(int channel, double countTimesFlow) {
    period_[channel - 1] = countTimesFlow;
  }
  // A fixed count for a channel instead of the one from the flow; -1 goes back to the flow.
  void SetFixedCount(int channel, int count) { fixed_[channel - 1] = count; }
  // The count the card gives now for a channel.
  uint16_t Count(int channel);

  // What the collector wrote.
  uint8_t ModeByte(int channel) const { return mode_[channel - 1]; }
  uint8_t Parameter20() const { return param20_; }
  uint8_t Parameter22() const { return param22_; }
  int ParameterBlocks() const { return parameterBlocks_; }  // writes of 1 to +03h
  uint8_t OutputLatch() const { return latch_; }

 private:
  DosingMachine& dosingMachine_;
  int card_;
  uint16_t segment_;
  std::array<uint8_t, 3> mode_{};
  uint8_t param20_ = 0;
  uint8_t param22_ = 0;
  int parameterBlocks_ = 0;
  uint8_t latch_ = 0;
  int busyReads_ = 0;
  int busyLeft_ = 0;
  bool neverReady_ = false;
  bool readyTaken_ = false;
  int busyByteReads_ = 0;
  std::array<double, 3> scale_{10, 10, 10};
  std::array<double, 3> period_{100000, 100000, 100000};
  std::array<int, 3> fixed_{-1, -1, -1};
  std::array<uint16_t, 3> snapshot_{};
};

}  // namespace sim
