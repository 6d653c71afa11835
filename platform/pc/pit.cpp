#include "platform/pc/pit.h"

#include <algorithm>
#include <climits>

#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"

namespace platform {

namespace {
bool Periodic(int mode) {
  return mode == 2 || mode == 3;
}
}  // namespace

Pit::Pit(Pc& thePc) : pc_(thePc) {
  // As the BIOS leaves it: channel 0 square wave with 65536 (18.2 ticks a second) since
  // the PC started, channel 2 loaded for the BIOS beep but not gated to the speaker.
  ch_[0].running = true;
  ch_[1].mode = 2;
  ch_[1].running = true;
  ch_[1].reload = 18;
  ch_[2].running = true;
  ch_[2].reload = 0x0533;
  ports_ = pc_.bus.RegisterPorts(0x40, 0x43, this);
}

Pit::~Pit() = default;

int64_t Pit::NowClk() const {
  return NsToPitClocks(pc_.clock.Now());
}

void Pit::Fold(Channel& c, int64_t nowClk) {
  if (!c.nextPending || nowClk < c.nextOriginClk) return;
  c.periodsBefore += (c.nextOriginClk - c.originClk) / c.reload;
  c.originClk = c.nextOriginClk;
  c.reload = c.nextReload;
  c.nextPending = false;
}

int64_t Pit::PeriodEnds(Channel& c, int64_t nowClk) {
  Fold(c, nowClk);
  if (!c.running || nowClk < c.originClk) return c.periodsBefore;
  int64_t e = nowClk - c.originClk;
  if (Periodic(c.mode)) return c.periodsBefore + e / c.reload;
  return c.periodsBefore + (e >= c.reload ? 1 : 0);
}

uint16_t Pit::CountAt(Channel& c, int64_t nowClk) {
  Fold(c, nowClk);
  int64_t n = c.reload;
  if (!c.running || nowClk < c.originClk) return static_cast<uint16_t>(n);
  int64_t e = nowClk - c.originClk;
  int64_t v;
  if (c.mode == 2) {
    v = n - e % n;  // N down to 1, then the reload
  } else if (c.mode == 3) {
    // Down by two in each half of the period (an odd count spends one clock more in the
    // first half).
    int64_t pos = e % n;
    int64_t half = (n + 1) / 2;
    v = pos < half ? n - 2 * pos : (n & ~int64_t{1}) - 2 * (pos - half);
  } else {
    v = n - e;  // past the terminal count it wraps and goes on counting
  }
  return static_cast<uint16_t>(v & 0xFFFF);
}

uint16_t Pit::Count(int channel) {
  return CountAt(ch_[channel], NowClk());
}

void Pit::Load(int channel, uint32_t count) {
  Channel& c = ch_[channel];
  if (count == 0) count = 65536;
  int64_t now = NowClk();
  Fold(c, now);
  if (c.running && Periodic(c.mode)) {
    // The new count is taken at the next reload; the period under way ends as it was.
    int64_t e = now - c.originClk;
    c.nextOriginClk = c.originClk + (e < 0 ? 0 : e / c.reload + 1) * c.reload;
    c.nextReload = count;
    c.nextPending = true;
  } else {
    c.periodsBefore = PeriodEnds(c, now);
    c.reload = count;
    c.originClk = now + 1;  // counting begins with the next clock
    c.running = true;
  }
  if (channel == 2 && pc_.speaker) pc_.speaker->TimerChanged();
}

void Pit::Out8(uint16_t port, uint8_t value) {
  quietUntilNs_ = 0;
  int64_t now = NowClk();
  if (port == 0x43) {
    int channel = value >> 6;
    int access = (value >> 4) & 3;
    if (channel == 3) {
      // Read-back command: bit 5 clear latches the counts of the channels in bits 1-3.
      if (!(value & 0x20))
        for (int i = 0; i < kPitChannels; ++i)
          if ((value & (2 << i)) && !ch_[i].latched) {
            ch_[i].latch = CountAt(ch_[i], now);
            ch_[i].latched = true;
          }
      return;
    }
    Channel& c = ch_[channel];
    if (access == 0) {
      if (!c.latched) {
        c.latch = CountAt(c, now);
        c.latched = true;
      }
      return;
    }
    c.periodsBefore = PeriodEnds(c, now);
    c.running = false;
    c.nextPending = false;
    c.access = access;
    c.mode = (value >> 1) & 7;
    if (c.mode >= 6) c.mode -= 4;
    c.bcd = (value & 1) != 0;
    c.writeHigh = false;
    c.readHigh = false;
    c.latched = false;
    if (channel == 2 && pc_.speaker) pc_.speaker->TimerChanged();
    return;
  }
  int channel = port - 0x40;
  Channel& c = ch_[channel];
  switch (c.access) {
    case 1:
      Load(channel, value);
      break;
    case 2:
      Load(channel, static_cast<uint32_t>(value) << 8);
      break;
    default:
      if (!c.writeHigh) {
        c.writeLow = value;
        c.writeHigh = true;
      } else {
        c.writeHigh = false;
        Load(channel, c.writeLow | (static_cast<uint32_t>(value) << 8));
      }
  }
}

uint8_t Pit::In8(uint16_t port) {
  if (port == 0x43) return 0xFF;  // the control register cannot be read
  Channel& c = ch_[port - 0x40];
  uint16_t v = c.latched ? c.latch : CountAt(c, NowClk());
  uint8_t low = static_cast<uint8_t>(v & 0xFF);
  uint8_t high = static_cast<uint8_t>(v >> 8);
  switch (c.access) {
    case 1:
      c.latched = false;
      return low;
    case 2:
      c.latched = false;
      return high;
    default:
      if (!c.readHigh) {
        c.readHigh = true;
        return low;
      }
      c.readHigh = false;
      c.latched = false;
      return high;
  }
}

int64_t Pit::TakePeriodEnds() {
  if (pc_.clock.Now() < quietUntilNs_) return 0;
  const int64_t now = NowClk();
  Channel& c = ch_[0];
  int64_t total = PeriodEnds(c, now);
  int64_t fresh = total - takenEnds_;
  takenEnds_ = total;
  // Quiet until the next period end, or a new count taken, whichever comes first.
  const int64_t end = NextPeriodEndNs();
  quietUntilNs_ = end < 0 ? INT64_MAX : end;
  if (c.nextPending) quietUntilNs_ = std::min(quietUntilNs_, PitClocksToNs(c.nextOriginClk));
  return fresh;
}

int64_t Pit::NextPeriodEndNs() {
  Channel& c = ch_[0];
  int64_t now = NowClk();
  Fold(c, now);
  if (!c.running) return -1;
  int64_t e = now - c.originClk;
  int64_t clk;
  if (Periodic(c.mode)) {
    clk = c.originClk + (e < 0 ? 1 : e / c.reload + 1) * c.reload;
  } else {
    if (e >= c.reload) return -1;
    clk = c.originClk + c.reload;
  }
  return PitClocksToNs(clk);
}

}  // namespace platform
