// The PC timer (ports 40h-43h), input clock 1193181.667 Hz. Channel 0 drives the BIOS tick
// (IRQ0 at the end of every period); channel 2 drives the speaker through port 61h.
// Channel 1 (memory refresh) is not modelled.
//
// Control word at 43h: channel (bits 7-6), access (bits 5-4: 00 latch the count, 01 low
// byte, 10 high byte, 11 low then high), mode (bits 3-1), BCD (bit 0, kept but counting is
// binary). A control word stops the channel until its count is written; the count written
// starts a new countdown. A count written without a control word is taken at the end of
// the running period (modes 2 and 3), or at once (the one-shot modes). Count 0 is 65536.
// Reads follow the access mode with a low/high flip-flop; a latched count is held until it
// has been read whole, else the reads show the live count. Everything is computed from the
// PC clock when it is read.
//
// Modes: 0 (interrupt on terminal count, also taken for 1, 4, 5), 2 (rate generator: counts
// N..1, one period end per N clocks), 3 (square wave: counts down by two, twice per period,
// one period end per N clocks); 6 and 7 are 2 and 3.
#pragma once

#include <cstdint>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

inline constexpr int kPitChannels = 3;

class Pit : public BusDevice {
 public:
  explicit Pit(Pc& thePc);
  ~Pit() override;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Mode 0..5 of a channel as programmed.
  int Mode(int channel) const { return ch_[channel].mode; }
  // Count loaded into a channel, 1..65536 (0 while it waits for its count).
  uint32_t Reload(int channel) const { return ch_[channel].running ? ch_[channel].reload : 0; }
  // The channel's counter as a read of the live count would show it now (0 = 65536).
  uint16_t Count(int channel);
  // Channel 0 period ends since the last call (the interrupt controller takes them).
  int64_t TakePeriodEnds();
  // PC time in ns of the next channel 0 period end (-1 when it is stopped).
  int64_t NextPeriodEndNs();

 private:
  struct Channel {
    int mode = 3;
    int access = 3;  // 1 low, 2 high, 3 low then high
    bool bcd = false;
    bool running = false;  // counting (a count was loaded after the control word)
    uint32_t reload = 65536;
    int64_t originClk = 0;      // timer clock at which the running countdown began
    int64_t periodsBefore = 0;  // period ends of earlier countdowns
    bool nextPending = false;   // a count written while running, taken at the period end
    uint32_t nextReload = 0;
    int64_t nextOriginClk = 0;
    bool writeHigh = false;  // low/high write flip-flop: the next byte is the high one
    uint8_t writeLow = 0;
    bool readHigh = false;  // low/high read flip-flop
    bool latched = false;
    uint16_t latch = 0;
  };
  int64_t NowClk() const;
  void Fold(Channel& c, int64_t nowClk);
  int64_t PeriodEnds(Channel& c, int64_t nowClk);
  uint16_t CountAt(Channel& c, int64_t nowClk);
  void Load(int channel, uint32_t count);

  Pc& pc_;
  Channel ch_[kPitChannels];
  int64_t takenEnds_ = 0;
  // Until this PC time no channel 0 period ends after the ones taken: the interrupt
  // controller asks at every access, and mostly between two ticks. 0 after a write.
  int64_t quietUntilNs_ = 0;
  BusRegistration ports_;
};

}  // namespace platform
