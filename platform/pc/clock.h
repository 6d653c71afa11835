// The PC clock: the one time base of a running program. Every device, the DOS time of
// day, Delay and the card timers read it. It is virtual: platform calls charge the time
// their PC counterpart took (a port access 1 us, a BIOS call 10 us) and waits move it by
// their length. In a program it is paced to wall time (it sleeps when ahead, catches up
// when behind); in a test it is not paced at all.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/pc/handle.h"

namespace platform {

inline constexpr int64_t kNsPerUs = 1000;
inline constexpr int64_t kNsPerMs = 1000000;
inline constexpr int64_t kNsPerSecond = 1000000000;

// Costs of the PC operations, charged on the clock.
inline constexpr int64_t kPortAccessNs = 1 * kNsPerUs;
inline constexpr int64_t kBiosCallNs = 10 * kNsPerUs;

class Clock;
// A listener on the clock's sync steps; the listener goes when its handle goes.
using SyncListener = Handle<Clock>;

class Clock {
 public:
  Clock() : self_(std::make_shared<Clock*>(this)) {}
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // Virtual nanoseconds since the PC started.
  int64_t Now() const { return now_; }
  // Charges time; in paced mode this is where the program sleeps or catches up.
  void Advance(int64_t ns) {
    now_ += ns;
    if (now_ - lastSync_ >= kSyncStepNs) Sync();
  }
  void AdvanceTo(int64_t ns) {
    if (ns > now_) Advance(ns - now_);
  }
  // Waits the given time: in a program it really takes that long (in a compute stretch too).
  void Wait(int64_t ns);

  // A compute stretch: a scan that charges its costs as it goes but must not be held back
  // by them. Inside it the charged time does not make a paced program sleep, and polling
  // for a key does not count as waiting for one; waits still last their time. After it
  // the program is paced again from where it is, and the DOS and CMOS time keep following
  // the host's clock (HostDrift; ComputeStretch of pc.h also moves the BIOS
  // tick count with it). Stretches nest.
  void BeginCompute();
  void EndCompute();
  bool Computing() const { return computeDepth_ > 0; }
  // Host time minus PC time gained over the compute stretches so far (0 when not paced).
  int64_t HostDrift() const { return hostDriftNs_; }

  void SetPaced(bool paced);
  bool Paced() const { return paced_; }
  // How far the paced clock may run ahead of the wall clock before it sleeps: 10 ms while
  // every serial line is simulated (about 100 wake-ups a second of an idle program), 1 ms
  // once a line to a real far end (a pseudo-terminal, a serial device) is connected.
  void SetSleepStep(int64_t ns) { sleepStepNs_ = ns; }
  int64_t SleepStep() const { return sleepStepNs_; }

  // Adds a listener called at every synchronisation step (about every 250 us of PC time),
  // after the ones added before it, so that the backend can show the screen and pick up
  // keys, the serial lines move their bytes and the program sees a signal.
  [[nodiscard]] SyncListener AddSyncListener(std::function<void()> listener);

  // Runs the sync listeners and, in paced mode, brings the virtual clock and the wall clock
  // together.
  void Sync();

 private:
  friend class Handle<Clock>;
  struct Listener {
    uint64_t id;
    std::function<void()> call;
    bool removed = false;
  };
  void Remove(uint64_t id);
  void RunListeners();

  static constexpr int64_t kSyncStepNs = 250 * kNsPerUs;
  static constexpr int64_t kDefaultSleepStepNs = 10 * kNsPerMs;
  int64_t now_ = 0;
  int64_t lastSync_ = 0;
  bool paced_ = false;
  bool inSync_ = false;
  int64_t wallStart_ = 0;  // host steady clock at the moment pacing began, minus now_
  int64_t sleepStepNs_ = kDefaultSleepStepNs;
  int computeDepth_ = 0;
  int64_t computeStartNow_ = 0, computeStartHost_ = 0;
  int64_t hostDriftNs_ = 0;
  // In the order they were added; unique_ptr so that a listener added while the list runs
  // does not move the one running. A removal during the run only marks the entry.
  std::vector<std::unique_ptr<Listener>> listeners_;
  uint64_t nextListenerId_ = 1;
  int running_ = 0;
  std::shared_ptr<Clock*> self_;  // the handles' view of this clock
};

// PC timer clock: 1193181.667 Hz, exactly 3579545 / 3 Hz.
inline constexpr int64_t kPitClockNumerator = 3579545;
inline constexpr int64_t kPitClockDenominator = 3;
// Timer clocks elapsed in the given nanoseconds (rounded down).
inline int64_t NsToPitClocks(int64_t ns) {
  return static_cast<int64_t>((static_cast<__int128>(ns) * kPitClockNumerator) /
                              (static_cast<__int128>(kPitClockDenominator) * kNsPerSecond));
}
// Nanoseconds at which the given number of timer clocks has elapsed (rounded up).
inline int64_t PitClocksToNs(int64_t clocks) {
  __int128 num = static_cast<__int128>(clocks) * kPitClockDenominator * kNsPerSecond;
  return static_cast<int64_t>((num + kPitClockNumerator - 1) / kPitClockNumerator);
}

}  // namespace platform
