// The PC speaker. The kit's Sound and NoSound switch it with On and Off; a program that
// drives it through the hardware (timer channel 2 and port 61h bits 0 and 1) gets the same
// tones. Every tone is logged with its start, frequency and length for tests to read; the
// backend is told of every change through onChange.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

struct Tone {
  int64_t startNs = 0;     // PC clock when the tone began
  int frequency = 0;       // Hz
  int64_t durationNs = 0;  // up to now for the tone still sounding
  bool operator==(const Tone&) const = default;
};

class Speaker : public BusDevice {
 public:
  explicit Speaker(Pc& thePc);
  ~Speaker() override;

  // Port 61h: bit 0 timer 2 gate, bit 1 speaker data; bit 4 the refresh toggle, bit 5 the
  // output of timer 2 on reads.
  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Sound at the frequency in Hz (0 or less is Off); a new frequency ends the tone before.
  void On(int frequency);
  void Off();
  bool IsOn() const { return frequency_ > 0; }
  int Frequency() const { return frequency_; }

  // The tones since the start (or the last ClearLog), oldest first; the log keeps the last
  // 10000.
  std::deque<Tone> Tones() const;
  void ClearLog();

  // Called with the new frequency (0 = silent) at every change.
  std::function<void(int frequency)> onChange;

  // Timer channel 2 was loaded: the hardware-driven tone follows it.
  void TimerChanged();

 private:
  void Close();
  void Follow();

  Pc& pc_;
  uint8_t port61_ = 0;
  int frequency_ = 0;
  int64_t startNs_ = 0;
  std::deque<Tone> log_;
  BusRegistration ports_;
};

}  // namespace platform
