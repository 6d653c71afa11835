// The PC clock: the one time base of a running program. Every device, the DOS time of
// day, Delay and the card timers read it. It is virtual: platform calls charge the time
// their PC counterpart took (a port access 1 us, a BIOS call 10 us) and waits move it by
// their length. In a program it is paced to wall time: it sleeps when ahead, and when
// behind (the program computed, or the host stalled it) it runs on without sleeping until
// it is level, so that every strobe, line time-out and plant event still comes at its own
// PC time. Only a stall beyond kStallLimitNs moves PC time on, and then no further than a
// lead before the next event a schedule source (the simulated plant) has planned. In a test
// it is not paced at all, or paced to a stand-in of the host's time (HostTime).
#pragma once

#include <algorithm>
#include <climits>
#include <cstddef>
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
// A source of scheduled events on the clock (AddScheduleSource); it goes with its handle.
using ScheduleSource = Handle<Clock>;
// The time a schedule source gives when it has nothing planned.
inline constexpr int64_t kNoEvent = INT64_MAX;

// The host's time as the paced clock reads it, and its sleep: the host's steady clock, or
// in a test a stand-in whose time the test moves (a host that stalls).
class HostTime {
 public:
  virtual ~HostTime() = default;
  virtual int64_t Now() = 0;  // ns
  virtual void Sleep(int64_t ns) = 0;
};

class Clock {
 public:
  Clock();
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
  // Charges ns `count` times, each charge followed by its step, as count calls of Advance(ns)
  // each followed by its step would: the sync steps come between the same two steps. The
  // steps run in stretches, steps(begin, end) for the steps from begin up to end, and the
  // clock stands at the end of a stretch while it runs, so a step must not read the clock (a
  // run of video memory bytes).
  template <class Steps>
  void AdvanceEach(int64_t ns, std::size_t count, Steps&& steps) {
    std::size_t i = 0;
    while (i < count) {
      // Advance syncs once the time since the last sync step reaches kSyncStepNs.
      const int64_t room = lastSync_ + kSyncStepNs - now_;
      const std::size_t quiet = room > ns ? static_cast<std::size_t>((room - 1) / ns) : 0;
      const std::size_t end = i + std::min(quiet, count - i);
      if (end > i) {
        now_ += static_cast<int64_t>(end - i) * ns;
        steps(i, end);
        i = end;
      }
      if (i < count) {
        Advance(ns);
        steps(i, i + 1);
        ++i;
      }
    }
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
  // The host's time the clock is paced to; nullptr: the host's steady clock again. The clock
  // is level with it from now on.
  void SetHostTime(HostTime* host);
  int64_t HostNow() { return host_->Now(); }
  // PC time moves on by a span in which the program did not run (a program it started ran
  // instead, as on DOS, where the clock ran on while the child ran); a paced clock stays
  // level with the wall clock.
  void MoveOn(int64_t ns);

  // A host stall of more than this may move PC time on (Sync), no further than
  // kScheduleLeadNs before the next event of a schedule source.
  static constexpr int64_t kStallLimitNs = 5 * kNsPerSecond;
  static constexpr int64_t kScheduleLeadNs = 1 * kNsPerSecond;
  // Adds a source of scheduled events: the PC time of its next one, kNoEvent when none; a
  // time already past (an exchange under way) holds PC time where it is.
  [[nodiscard]] ScheduleSource AddScheduleSource(std::function<int64_t()> nextEvent);
  // The earliest next event of all sources, kNoEvent when none has one.
  int64_t NextScheduledEvent() const;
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
  // Behind the wall clock by more than the stall limit: PC time on towards it.
  void PassStall(int64_t wall);

  static constexpr int64_t kSyncStepNs = 250 * kNsPerUs;
  static constexpr int64_t kDefaultSleepStepNs = 10 * kNsPerMs;
  int64_t now_ = 0;
  int64_t lastSync_ = 0;
  bool paced_ = false;
  bool inSync_ = false;
  HostTime* host_;
  int64_t wallStart_ = 0;  // host time at the moment pacing began, minus now_
  int64_t sleepStepNs_ = kDefaultSleepStepNs;
  int computeDepth_ = 0;
  int64_t computeStartNow_ = 0, computeStartHost_ = 0;
  int64_t hostDriftNs_ = 0;
  // In the order they were added; unique_ptr so that a listener added while the list runs
  // does not move the one running. A removal during the run only marks the entry.
  std::vector<std::unique_ptr<Listener>> listeners_;
  struct Schedule {
    uint64_t id;
    std::function<int64_t()> nextEvent;
  };
  std::vector<Schedule> schedules_;
  uint64_t nextListenerId_ = 1;
  int running_ = 0;
  bool removedDuringRun_ = false;  // a listener marked removed waits to be taken out
  std::shared_ptr<Clock*> self_;   // the handles' view of this clock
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
