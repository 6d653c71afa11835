/*
 * Turns two sources of sound into one current tone: direct On and Off calls, and port 61h together
 * with timer channel 2. A tone goes into the log when it ends, and Tones adds the one still
 * sounding.
 */
#include "platform/pc/speaker.h"

#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/pit.h"

namespace platform {

namespace {
constexpr std::size_t kLogLimit = 10000;
constexpr int64_t kRefreshToggleNs = 15 * kNsPerUs;  // memory refresh request, bit 4 of 61h
}  // namespace

Speaker::Speaker(Pc& thePc) : pc_(thePc) {
  ports_ = pc_.bus.RegisterPorts(0x61, 0x61, this);
}

Speaker::~Speaker() = default;

uint8_t Speaker::In8(uint16_t) {
  uint8_t v = static_cast<uint8_t>(port61_ & 0x0F);
  if ((pc_.clock.Now() / kRefreshToggleNs) & 1) v |= 0x10;
  // Timer 2 output: high in the first half of a square-wave period.
  if (pc_.pit && pc_.pit->Reload(2) != 0) {
    uint16_t count = pc_.pit->Count(2);
    uint32_t n = pc_.pit->Reload(2);
    // For a count of 1000 the output reads high from 1000 down to 501. A live count of 0 means
    // 65536, so it is high too.
    if (pc_.pit->Mode(2) != 3 || count == 0 || count > n / 2) v |= 0x20;
  }
  return v;
}

void Speaker::Out8(uint16_t, uint8_t value) {
  port61_ = value;
  Follow();
}

void Speaker::TimerChanged() {
  // With either bit clear, loading the timer leaves a tone started by On alone.
  if ((port61_ & 3) == 3) Follow();
}

void Speaker::Follow() {
  uint32_t n = pc_.pit ? pc_.pit->Reload(2) : 0;
  if ((port61_ & 3) == 3 && n != 0) {
    // Adding half the divisor rounds to the nearest Hz: a count of 1193 gives 1000.
    On(static_cast<int>((kPitClockNumerator + kPitClockDenominator * n / 2) /
                        (kPitClockDenominator * n)));
  } else {
    Off();
  }
}

void Speaker::On(int frequency) {
  if (frequency <= 0) {
    Off();
    return;
  }
  if (frequency == frequency_) return;
  // Close tells no one, so onChange hears only the new frequency, without a 0 between.
  Close();
  frequency_ = frequency;
  startNs_ = pc_.clock.Now();
  if (onChange) onChange(frequency_);
}

void Speaker::Off() {
  if (frequency_ == 0) return;
  Close();
  if (onChange) onChange(0);
}

void Speaker::Close() {
  if (frequency_ == 0) return;
  if (log_.size() >= kLogLimit) log_.pop_front();
  log_.push_back({startNs_, frequency_, pc_.clock.Now() - startNs_});
  frequency_ = 0;
}

std::deque<Tone> Speaker::Tones() const {
  std::deque<Tone> tones = log_;
  if (frequency_ > 0) tones.push_back({startNs_, frequency_, pc_.clock.Now() - startNs_});
  return tones;
}

void Speaker::ClearLog() {
  log_.clear();
  // The sounding tone is then measured from the clearing.
  if (frequency_ > 0) startNs_ = pc_.clock.Now();
}

}  // namespace platform
