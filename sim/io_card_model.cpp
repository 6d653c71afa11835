/*
 * Answers the port accesses of a head's I/O card, including the timer chip on it. In8 and Out8
 * sort them by offset and pass them to the dosing machine, its mixing head, the converter
 * registers or the timer. Nothing ticks by itself: a count or conversion result is worked out at
 * the access, from PC time or the head's open time. A change to a counter's clock must therefore
 * first fix the count reached under the old one.
 */
#include "sim/io_card_model.h"

#include "sim/dosing_machine.h"

namespace sim {

// ---- IntervalTimerModel ----

IntervalTimerModel::IntervalTimerModel(std::function<int64_t()> now, std::function<int64_t()> gate2)
    : now_(std::move(now)), gate2_(std::move(gate2)) {}

int64_t IntervalTimerModel::SourceNs(int c) const {
  return c == 2 ? gate2_() : now_();
}

int64_t IntervalTimerModel::Value(int c) const {
  const Counter& k = counters_[c];
  // Without a loaded count or a clock the counter stands at the count last settled.
  if (!k.loaded || k.periodNs == 0) return k.base;
  // Both times are cut to whole periods before subtracting, so settling between two ticks loses no
  // part of a period. With period 1000, reference 1900 and source 2100 this gives 2 - 1 = 1 tick.
  int64_t ticks = SourceNs(c) / k.periodNs - k.refSource / k.periodNs;
  if (k.mode == 2 || k.mode == 3) {
    int64_t n = k.reload;
    // Runs from n down to 1 without showing 0: with n = 4 and base 4, three ticks give 1 and the
    // fourth gives 4 again. Adding n corrects the negative remainder.
    return ((k.base - 1 - ticks) % n + n) % n + 1;
  }
  return ((k.base - ticks) % 65536 + 65536) % 65536;
}

void IntervalTimerModel::Settle(int c) {
  Counter& k = counters_[c];
  // Value still needs the old reference, so the count is taken before refSource moves.
  k.base = Value(c);
  k.refSource = SourceNs(c);
}

// Counter 2 is clocked by counter 1, which is clocked by counter 0.
void IntervalTimerModel::UpdateCounter2Clock() {
  const Counter& c0 = counters_[0];
  const Counter& c1 = counters_[1];
  Counter& c2 = counters_[2];
  // Reloads of 100 and 100 give 10,000,000 ns, one count per 10 ms of open time. Period 0 freezes
  // counter 2 until both dividers are loaded.
  c2.periodNs = (c0.loaded && c1.loaded) ? c0.reload * c1.reload * kOscillatorNs : 0;
}

uint16_t IntervalTimerModel::Count(int counter) {
  return static_cast<uint16_t>(Value(counter) & 0xFFFF);
}

void IntervalTimerModel::Write(int reg, uint8_t value) {
  if (reg == 3) {
    int c = value >> 6;
    if (c == 3) return;  // read-back command: not fitted
    Counter& k = counters_[c];
    int rw = (value >> 4) & 3;
    if (rw == 0) {
      // A further latch command is ignored until the held count has been read out.
      if (!k.latched) {
        k.latched = true;
        k.latch = Count(c);
        k.latchReads = k.rw == 3 ? 2 : 1;
      }
      return;
    }
    // Reprogramming a divider takes counter 2's clock away below, so its count is fixed while the
    // old period still holds.
    if (c < 2) Settle(2);
    Settle(c);
    k.programmed = true;
    k.loaded = false;
    k.rw = static_cast<uint8_t>(rw);
    int mode = (value >> 1) & 7;
    k.mode = static_cast<uint8_t>(mode >= 6 ? mode - 4 : mode);
    k.readHigh = false;
    k.writeHigh = false;
    k.latched = false;
    if (c < 2) UpdateCounter2Clock();
    return;
  }
  if (reg < 0 || reg > 2) return;
  Counter& k = counters_[reg];
  int64_t count;
  if (k.rw == 1) {
    count = value;
  } else if (k.rw == 2) {
    count = static_cast<int64_t>(value) << 8;
  } else if (!k.writeHigh) {
    k.writeLow = value;
    k.writeHigh = true;
    return;
  } else {
    k.writeHigh = false;
    count = k.writeLow | (static_cast<int64_t>(value) << 8);
  }
  if (reg < 2) Settle(2);
  // A written 0 stands for the full 65536.
  k.reload = count == 0 ? 65536 : count;
  k.base = k.reload;
  k.loaded = true;
  k.periodNs = kOscillatorNs;
  if (reg < 2) {
    UpdateCounter2Clock();
    Settle(2);
  } else {
    // Replaces the oscillator period set above, since counter 2 runs on the dividers' output.
    UpdateCounter2Clock();
  }
  k.refSource = SourceNs(reg);
}

uint8_t IntervalTimerModel::ByteOf(Counter& k, uint16_t value) {
  bool high;
  if (k.rw == 1) {
    high = false;
  } else if (k.rw == 2) {
    high = true;
  } else {
    high = k.readHigh;
    k.readHigh = !k.readHigh;
  }
  return static_cast<uint8_t>(high ? value >> 8 : value & 0xFF);
}

uint8_t IntervalTimerModel::Read(int reg) {
  if (reg < 0 || reg > 2) return 0xFF;
  Counter& k = counters_[reg];
  if (k.latched) {
    uint8_t b = ByteOf(k, k.latch);
    if (--k.latchReads == 0) k.latched = false;
    return b;
  }
  return ByteOf(k, Count(reg));
}

// ---- IoCardModel ----

IoCardModel::IoCardModel(DosingMachine& dosingMachine, int head, uint16_t base)
    : dosingMachine_(dosingMachine),
      head_(head),
      base_(base),
      timer_([&dosingMachine] { return dosingMachine.Now(); },
             [&dosingMachine, head] {
               dosingMachine.Sync();
               return dosingMachine.Head(head).OpenNs(dosingMachine.Now());
             }) {}

uint8_t IoCardModel::In8(uint16_t port) {
  int offset = port - base_;
  // The input byte first: the collector polls it far more often than the other registers.
  if (offset == 0x04) return dosingMachine_.IoCardInputByte(head_);
  int64_t now = dosingMachine_.Now();
  switch (offset) {
    case 0x00: {
      // Until the conversion time is over the previous result is read; the first read after it
      // takes the new one over.
      uint16_t v = now >= adcReadyAt_ ? adcPending_ : adcResult_;
      if (now >= adcReadyAt_) adcResult_ = adcPending_;
      return static_cast<uint8_t>((adcControl_ & 0x20) ? (v >> 8) & 0x0F : v & 0xFF);
    }
    case 0x08:
    case 0x0C:
    case 0x10:
      dosingMachine_.Sync();
      return dosingMachine_.Head(head_).ReadPresetByte((offset - 0x08) / 4, now);
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
      return timer_.Read(offset - 0x14);
    default:
      return 0xFF;
  }
}

void IoCardModel::Out8(uint16_t port, uint8_t value) {
  int offset = port - base_;
  int64_t now = dosingMachine_.Now();
  switch (offset) {
    case 0x00:
      // Only a rising bit 7 starts a conversion. The channel is sampled now and shown conversionNs
      // later; a restart before that discards the unfinished sample.
      if ((value & 0x80) && !(adcControl_ & 0x80)) {
        if (now >= adcReadyAt_) adcResult_ = adcPending_;
        adcPending_ = dosingMachine_.AnalogRaw(head_, value & 7);
        adcReadyAt_ = now + conversionNs;
        ++conversions_[value & 7];
      }
      adcControl_ = value;
      break;
    case 0x04:
      latch_ = value;
      ++outputWrites_;
      dosingMachine_.IoCardOutputWritten(head_, value);
      break;
    case 0x08:
    case 0x0C:
    case 0x10:
      dosingMachine_.Sync();
      dosingMachine_.Head(head_).WritePresetByte((offset - 0x08) / 4, value, now);
      break;
    case 0x14:
    case 0x15:
    case 0x16:
    case 0x17:
      dosingMachine_.Sync();
      timer_.Write(offset - 0x14, value);
      break;
    default:
      break;
  }
}

}  // namespace sim
