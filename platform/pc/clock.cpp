#include "platform/pc/clock.h"

#include <time.h>

namespace platform {

static int64_t HostSteadyNs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * kNsPerSecond + ts.tv_nsec;
}

void Clock::SetPaced(bool paced) {
  paced_ = paced;
  if (paced_) {
    wallStart_ = HostSteadyNs() - now_;
    lastSync_ = now_;
  }
}

void Clock::Sync() {
  lastSync_ = now_;
  if (inSync_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inSync_);
  if (onSync) onSync();
  if (!paced_) return;
  int64_t wall = HostSteadyNs() - wallStart_;
  if (now_ < wall) {
    // The program computed for longer than its PC time says: catch up.
    now_ = wall;
  } else {
    // Ahead of the wall clock: sleep, in short steps so that the screen is still shown and
    // a signal is still seen during a long wait.
    while (now_ - wall > kNsPerMs) {
      int64_t ahead = now_ - wall;
      if (ahead > 20 * kNsPerMs) ahead = 20 * kNsPerMs;
      timespec ts{0, static_cast<long>(ahead)};
      nanosleep(&ts, nullptr);
      wall = HostSteadyNs() - wallStart_;
      if (onSync && now_ - wall > kNsPerMs) onSync();
    }
  }
  lastSync_ = now_;
}

}  // namespace platform
