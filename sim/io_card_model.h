// The head I/O cards at ports 300h (head 1) and 380h (head 2), as devices on the port bus:
//   +00h  analog converter: control byte written (channel in bits 0-2, a rising bit 7 starts
//         a conversion, bit 5 selects the high byte for reading), 12-bit result read
//   +04h  output latch when written, active-low input byte when read
//   +08h, +0Ch, +10h  preset shot timer, low, middle and high byte (the head's drive,
//         MixingHead in the dosing machine, counts it down while the head is open)
//   +14h..+17h  interval timer chip: counters 0, 1, 2 and the control word
// The chip's counters 0 and 1 divide a 1 MHz oscillator; counter 1's output clocks
// counter 2, whose gate is wired to the head's open signal.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "platform/pc/bus.h"

namespace sim {

class DosingMachine;

// Three 16-bit down counters programmed like the PC's timer chip: a control word per counter
// (counter, read/write mode, counting mode; read/write mode 0 latches the count), the count
// written low byte then high byte, and one low/high flip-flop per counter shared by latched
// and live reads (a stray read swaps the bytes of the next reading). Counters in modes 2 and
// 3 run round from their reload value; the others count down through 0 and wrap.
class IntervalTimerModel {
 public:
  // now: PC time in ns; gate2: ns the gate of counter 2 has been high.
  IntervalTimerModel(std::function<int64_t()> now, std::function<int64_t()> gate2);

  void Write(int reg, uint8_t value);  // 0..2 counters, 3 control word
  uint8_t Read(int reg);
  uint16_t Count(int counter);  // the live count, without touching the flip-flops
  uint8_t Mode(int counter) const { return counters_[counter].mode; }

  static constexpr int64_t kOscillatorNs = 1000;  // 1 MHz

 private:
  struct Counter {
    bool programmed = false;
    bool loaded = false;  // counting
    uint8_t mode = 0;
    uint8_t rw = 3;
    bool readHigh = false;
    bool writeHigh = false;
    uint8_t writeLow = 0;
    int64_t reload = 0;     // 1..65536
    int64_t base = 0;       // count at the reference
    int64_t refSource = 0;  // ns of the counter's clock source at the reference
    int64_t periodNs = 0;   // 0: no clock
    bool latched = false;
    uint16_t latch = 0;
    int latchReads = 0;
  };
  int64_t SourceNs(int c) const;
  int64_t Value(int c) const;
  void Settle(int c);
  void UpdateCounter2Clock();
  uint8_t ByteOf(Counter& k, uint16_t value);

  std::function<int64_t()> now_;
  std::function<int64_t()> gate2_;
  std::array<Counter, 3> counters_;
};

class IoCardModel : public platform::BusDevice {
 public:
  IoCardModel(DosingMachine& dosingMachine, int head, uint16_t base);

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  uint16_t Base() const { return base_; }
  int HeadNumber() const { return head_; }
  uint8_t OutputLatch() const { return latch_; }
  int OutputWrites() const { return outputWrites_; }
  IntervalTimerModel& Timer() { return timer_; }
  // Conversions started so far, by channel.
  int Conversions(int channel) const { return conversions_[channel & 7]; }

  int64_t conversionNs = 25'000;  // a result read earlier is the previous one

 private:
  DosingMachine& dosingMachine_;
  int head_;
  uint16_t base_;
  uint8_t latch_ = 0;
  int outputWrites_ = 0;
  IntervalTimerModel timer_;
  uint8_t adcControl_ = 0;
  uint16_t adcResult_ = 0;
  uint16_t adcPending_ = 0;
  int64_t adcReadyAt_ = 0;
  std::array<int, 8> conversions_{};
};

}  // namespace sim
