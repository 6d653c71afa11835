#include "platform/pc/clock.h"

#include <algorithm>

#include "platform/host/time.h"

namespace platform {

namespace {
// The host's steady clock and its sleep.
class SteadyHostTime : public HostTime {
 public:
  int64_t Now() override { return host::MonotonicNs(); }
  void Sleep(int64_t ns) override { host::SleepNs(ns); }
};
SteadyHostTime steadyHostTime;
}  // namespace

Clock::Clock() : host_(&steadyHostTime), self_(std::make_shared<Clock*>(this)) {}

void Clock::SetPaced(bool paced) {
  paced_ = paced;
  if (paced_) {
    wallStart_ = host_->Now() - now_;
    lastSync_ = now_;
  }
}

void Clock::SetHostTime(HostTime* host) {
  host_ = host ? host : &steadyHostTime;
  wallStart_ = host_->Now() - now_;
}

void Clock::MoveOn(int64_t ns) {
  if (ns <= 0) return;
  now_ += ns;  // the wall clock ran the same span: a paced clock stays where it stood to it
  Sync();
}

ScheduleSource Clock::AddScheduleSource(std::function<int64_t()> nextEvent) {
  uint64_t id = nextListenerId_++;
  schedules_.push_back({id, std::move(nextEvent)});
  return ScheduleSource(self_, id);
}

int64_t Clock::NextScheduledEvent() const {
  int64_t next = kNoEvent;
  for (const Schedule& s : schedules_) next = std::min(next, s.nextEvent());
  return next;
}

SyncListener Clock::AddSyncListener(std::function<void()> listener) {
  uint64_t id = nextListenerId_++;
  listeners_.push_back(std::make_unique<Listener>(Listener{id, std::move(listener)}));
  return SyncListener(self_, id);
}

void Clock::Remove(uint64_t id) {
  std::erase_if(schedules_, [id](const Schedule& s) { return s.id == id; });
  auto it = std::find_if(listeners_.begin(), listeners_.end(),
                         [id](const std::unique_ptr<Listener>& l) { return l->id == id; });
  if (it == listeners_.end()) return;
  if (running_ > 0) {
    (*it)->removed = true;  // taken out when the run is over
    removedDuringRun_ = true;
  } else {
    listeners_.erase(it);
  }
}

void Clock::RunListeners() {
  ++running_;
  struct Done {
    Clock& clock;
    ~Done() {
      if (--clock.running_ == 0 && clock.removedDuringRun_) {
        clock.removedDuringRun_ = false;
        std::erase_if(clock.listeners_,
                      [](const std::unique_ptr<Listener>& l) { return l->removed; });
      }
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
  int64_t end = host_->Now() + ns;
  for (;;) {
    RunListeners();
    int64_t left = end - host_->Now();
    if (left <= 0) break;
    host_->Sleep(std::min<int64_t>(left, 20 * kNsPerMs));
  }
}

void Clock::BeginCompute() {
  if (computeDepth_++ > 0) return;
  computeStartNow_ = now_;
  computeStartHost_ = host_->Now();
}

void Clock::EndCompute() {
  if (computeDepth_ == 0 || --computeDepth_ > 0) return;
  if (!paced_) return;
  int64_t host = host_->Now();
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
  int64_t wall = host_->Now() - wallStart_;
  if (now_ < wall) {
    // The program computed for longer than its PC time says, or the host stalled it: it
    // catches up by running on without sleeping, so nothing planned in the time between is
    // passed over.
    if (wall - now_ > kStallLimitNs) PassStall(wall);
  } else {
    // A sleep step ahead of the wall clock: sleep until it is level, in steps of at most
    // 20 ms so that the screen is still shown and a signal is still seen during a long
    // wait.
    while (now_ - wall >= sleepStepNs_) {
      host_->Sleep(std::min<int64_t>(now_ - wall, 20 * kNsPerMs));
      wall = host_->Now() - wallStart_;
      if (now_ - wall >= sleepStepNs_) RunListeners();
    }
  }
  lastSync_ = now_;
}

void Clock::PassStall(int64_t wall) {
  // A long stall (a host suspended, a machine swapping) would take long to run through:
  // PC time moves on, but only up to a lead before the next planned event, so that the
  // program meets every event of the plant and every line exchange running, at its own time.
  int64_t target = wall;
  const int64_t next = NextScheduledEvent();
  if (next != kNoEvent) target = std::min(target, next - kScheduleLeadNs);
  if (target > now_) now_ = target;
}

}  // namespace platform
