#include "platform/pc/clock.h"

#include <time.h>

#include <algorithm>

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

SyncListener Clock::AddSyncListener(std::function<void()> listener) {
  uint64_t id = nextListenerId_++;
  listeners_.push_back(std::make_unique<Listener>(Listener{id, std::move(listener)}));
  return SyncListener(self_, id);
}

void Clock::Remove(uint64_t id) {
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [id](const std::unique_ptr<Listener>& l) { return l->id == id; });
  if (it == listeners_.end()) return;
  if (running_ > 0) {
    (*it)->removed = true;  // taken out when the run is over
  } else {
    listeners_.erase(it);
  }
}

void Clock::RunListeners() {
  ++running_;
  struct Done {
    Clock& clock;
    ~Done() {
      if (--clock.running_ == 0)
        std::erase_if(clock.listeners_,
                      [](const std::unique_ptr<Listener>& l) { return l->removed; });
    }
  } done{*this};
  // By index: a listener added during the run is called in this run as well.
  for (std::size_t i = 0; i < listeners_.size(); ++i) {
    Listener& l = *listeners_[i];
    if (!l.removed) l.call();
  }
}

void Clock::Wait(int64_t ns) {
  if (!Computing() || !paced_) {
    Advance(ns);
    Sync();
    return;
  }
  // In a compute stretch the pacing is off: the wait takes its time on the host, in steps
  // of at most 20 ms so that the screen is still shown and a signal still seen.
  now_ += ns;
  lastSync_ = now_;
  int64_t end = HostSteadyNs() + ns;
  for (;;) {
    RunListeners();
    int64_t left = end - HostSteadyNs();
    if (left <= 0) break;
    timespec ts{0, static_cast<long>(std::min<int64_t>(left, 20 * kNsPerMs))};
    nanosleep(&ts, nullptr);
  }
}

void Clock::BeginCompute() {
  if (computeDepth_++ > 0) return;
  computeStartNow_ = now_;
  computeStartHost_ = HostSteadyNs();
}

void Clock::EndCompute() {
  if (computeDepth_ == 0 || --computeDepth_ > 0) return;
  if (!paced_) return;
  int64_t host = HostSteadyNs();
  hostDriftNs_ += (host - computeStartHost_) - (now_ - computeStartNow_);
  wallStart_ = host - now_;
}

void Clock::Sync() {
  lastSync_ = now_;
  if (inSync_) return;
  struct Guard {
    bool& flag;
    explicit Guard(bool& f) : flag(f) { flag = true; }
    ~Guard() { flag = false; }
  } guard(inSync_);
  RunListeners();
  if (!paced_ || Computing()) return;
  int64_t wall = HostSteadyNs() - wallStart_;
  if (now_ < wall) {
    // The program computed for longer than its PC time says: catch up.
    now_ = wall;
  } else {
    // A sleep step ahead of the wall clock: sleep until it is level, in steps of at most
    // 20 ms so that the screen is still shown and a signal is still seen during a long
    // wait.
    while (now_ - wall >= sleepStepNs_) {
      int64_t ahead = std::min<int64_t>(now_ - wall, 20 * kNsPerMs);
      timespec ts{0, static_cast<long>(ahead)};
      nanosleep(&ts, nullptr);
      wall = HostSteadyNs() - wallStart_;
      if (now_ - wall >= sleepStepNs_) RunListeners();
    }
  }
  lastSync_ = now_;
}

}  // namespace platform
