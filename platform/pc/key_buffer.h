// The BIOS keyboard buffer: 16-bit key words (scan code high, character low), room for 15,
// with push-back. A full buffer drops the key, as the BIOS did (with a beep on the PC).
// Keys come from the key source (the backend: a terminal, or a script) when the program
// looks for one.
//
// A program that waits for a key tells the backend: a read with nothing waiting calls
// KeyStarved of the key source before every 1 ms wait step, and polling that has found no key for
// longer than the setting KEY_IDLE_LIMIT (PC milliseconds, default 10000) calls it once per such
// stretch. A headless run whose key script is used up ends there; a terminal ignores it.
#pragma once

#include <cstdint>
#include <deque>

namespace platform {

class Pc;
class KeySource;

inline constexpr std::size_t kKeyBufferSize = 15;

class Keyboard {
 public:
  explicit Keyboard(Pc& thePc);
  ~Keyboard();

  // Puts a key word at the end of the buffer (a key typed, or a key pushed back); false when
  // the buffer is full and the key is dropped.
  bool Push(uint16_t keyWord);
  // Key words waiting, oldest first (no cost, no polling: for tests).
  const std::deque<uint16_t>& Waiting() const { return buffer_; }
  void Clear() { buffer_.clear(); }

  // BIOS services: each costs 10 us and first lets the backend deliver typed keys.
  bool KeyWaiting();       // INT 16h function 1
  uint16_t ReadKeyWord();  // INT 16h function 0: waits for a key

  // The PC's assembly plugs the backend in; without a source no key ever comes.
  void SetKeySource(KeySource* source) { source_ = source; }
  KeySource* Source() const { return source_; }

 private:
  bool Poll();
  Pc& pc_;
  KeySource* source_ = nullptr;
  std::deque<uint16_t> buffer_;
  int64_t idleSince_ = -1;  // PC time from which polling found no key
  int64_t idleLimitNs_ = 0;
};

}  // namespace platform
