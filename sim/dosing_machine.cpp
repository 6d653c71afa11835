/*
 * Simulates two mixing heads and the machine around them on the clock's time. Nothing here runs by
 * itself: a head holds a state and the time of its next transition, and a call that passes a time
 * first carries out what has come due by then. The machine merges those transitions with its own
 * list of timed actions, so that both happen in order of time. Writes to the cards sync first,
 * then change the state, then tell the observers; head callbacks may plan further actions while a
 * sync is still running.
 */
#include "sim/dosing_machine.h"

#include <algorithm>
#include <cmath>

#include "platform/pc/clock.h"

namespace sim {

void ManualSetFlows::Set(int component, double gramsPerSecond) {
  if (component >= 1 && component <= 6) flows_[component - 1] = gramsPerSecond;
}

double ManualSetFlows::SetFlow(int component) {
  return (component >= 1 && component <= 6) ? flows_[component - 1] : 0.0;
}

// ---- MixingHead ----

void MixingHead::AdvanceThrough(int64_t t) {
  // One transition can make the next one due, so the loop goes on until none is left before t.
  // Each runs at its planned time, not at t, so the callbacks get exact times however late the
  // call comes.
  for (;;) {
    if (state_ == State::Opening && openAt_ <= t) {
      EnterOpen(openAt_);
    } else if (state_ == State::Open && runOutAt_ <= t) {
      StartClosing(runOutAt_);
    } else if (state_ == State::Closing && closeAt_ <= t) {
      FinishClosing(closeAt_);
    } else {
      break;
    }
  }
  now_ = t;
}

void MixingHead::EnterOpen(int64_t t) {
  now_ = t;
  state_ = State::Open;
  openSince_ = t;
  ++openings_;
  lastOpenedAt_ = t;
  PlanRunOut(t);
  if (onOpened) onOpened(t);
}

void MixingHead::StartClosing(int64_t t) {
  now_ = t;
  state_ = State::Closing;
  runOutAt_ = kNever;
  closeAt_ = t + closingDelayNs;
}

void MixingHead::FinishClosing(int64_t t) {
  now_ = t;
  // Added before the state becomes Closed, so OpenNs gives the same total on both sides of the
  // change and the timer count does not jump.
  openNsBefore_ += t - openSince_;
  state_ = State::Closed;
  closeAt_ = kNever;
  lastClosedAt_ = t;
  if (onClosed) onClosed(t);
}

// While the head is open the timer runs out after as many steps as its count holds.
void MixingHead::PlanRunOut(int64_t t) {
  uint32_t remaining = CountAt(t);
  if (remaining == 0) {
    runOutAt_ = t;
  } else {
    // Steps lie on the total open time over all openings, so a part step carries over: 2.5 steps
    // open and 3 remaining give a target of 5 steps, 2.5 from now.
    int64_t open = OpenNs(t);
    int64_t target = (open / kTimerStepNs + remaining) * kTimerStepNs;
    runOutAt_ = t + (target - open);
  }
}

// Bit 5 enables the head, and bit 4 starts it on its rise only. Writing 10h and then 30h starts
// nothing, as bit 4 was already on. Losing the enable drops an unfinished opening without a
// callback, but an open head still goes through its closing delay.
void MixingHead::WriteOutputs(uint8_t latch, int64_t t) {
  AdvanceTo(t);
  uint8_t before = latch_;
  latch_ = latch;
  bool enabled = latch & 0x20;
  if (!enabled) {
    if (state_ == State::Opening) {
      state_ = State::Closed;
      openAt_ = kNever;
    } else if (state_ == State::Open) {
      StartClosing(t);
    }
  } else if ((latch & 0x10) && !(before & 0x10) &&
             (state_ == State::Closed || state_ == State::Opening)) {
    // A start pulse opens a closed head; one that comes while the head is still opening
    // (an earlier start it never answered) starts the opening again.
    state_ = State::Opening;
    openAt_ = openingDelayNs == kNever ? kNever : t + openingDelayNs;
  }
  AdvanceTo(t);  // a zero delay takes effect at once
}

// The timer counts on while the head closes, so it can pass zero and wrap within its 24 bits: one
// step after 0 it reads FFFFFFh.
uint32_t MixingHead::CountAt(int64_t t) {
  int64_t steps = OpenNs(t) / kTimerStepNs - timerRefOpenNs_ / kTimerStepNs;
  return static_cast<uint32_t>(static_cast<int64_t>(timerBase_) - steps) & 0xFFFFFF;
}

uint32_t MixingHead::ShotTimerCount(int64_t t) {
  AdvanceTo(t);
  return CountAt(t);
}

// Replaces one byte of the running count and makes the result the new base from this moment:
// 000102h with 03h at index 1 becomes 000302h. In an open head the run-out is planned anew at each
// byte, and a count of 0 starts closing at once.
void MixingHead::WritePresetByte(int index, uint8_t value, int64_t t) {
  uint32_t count = ShotTimerCount(t);
  int shift = 8 * index;
  count = (count & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
  timerBase_ = count & 0xFFFFFF;
  timerRefOpenNs_ = OpenNs(t);
  if (state_ == State::Open) {
    PlanRunOut(t);
    AdvanceTo(t);
  }
}

uint8_t MixingHead::ReadPresetByte(int index, int64_t t) {
  return static_cast<uint8_t>(ShotTimerCount(t) >> (8 * index));
}

int64_t MixingHead::OpenNs(int64_t t) {
  bool open = state_ == State::Open || state_ == State::Closing;
  return openNsBefore_ + (open ? std::max<int64_t>(0, t - openSince_) : 0);
}

// ---- DosingMachine ----

DosingMachine::DosingMachine(platform::Clock& clock) : clock_(clock) {
  for (int h = 0; h < 2; ++h) {
    // The callbacks hold this machine's address, so it must stay where it was constructed.
    heads_[h].onOpened = [this, h](int64_t t) {
      if (onHeadOpened) onHeadOpened(h + 1, t);
    };
    heads_[h].onClosed = [this, h](int64_t t) { HeadClosed(h + 1, t); };
  }
}

void DosingMachine::SyncDue() {
  syncing_ = true;
  int64_t now = clock_.Now();
  for (;;) {
    int64_t te = NextAction();
    int64_t th = std::min(heads_[0].NextTransition(), heads_[1].NextTransition());
    // At equal times the head's transition goes before the action, so the action finds the head
    // already changed.
    if (th <= te && th <= now) {
      for (MixingHead& h : heads_) h.AdvanceTo(th);
      continue;
    }
    if (te > now) break;
    for (MixingHead& h : heads_) h.AdvanceTo(te);
    auto it = events_.begin();
    std::function<void()> action = std::move(it->second);
    // Removed before it is called, because the action may itself add to the list.
    events_.erase(it);
    action();
  }
  for (MixingHead& h : heads_) h.AdvanceTo(now);
  syncing_ = false;
}

void DosingMachine::At(int64_t timeNs, std::function<void()> action) {
  events_.emplace(timeNs, std::move(action));
}

void DosingMachine::PulseStrobe(int64_t fromNs, int64_t lengthNs) {
  At(fromNs, [this] { SetStrobe(true); });
  At(fromNs + lengthNs, [this] { SetStrobe(false); });
}

void DosingMachine::HeadClosed(int head, int64_t t) {
  int64_t delay = releaseAfterClose_[head - 1];
  // Counted from the closing time, not from the clock, which may already be further on.
  if (delay != kNever) At(t + delay, [this, head] { SetOpenRequest(head, false); });
  if (onHeadClosed) onHeadClosed(head, t);
}

void DosingMachine::SetFlowResponse(int component, double gain, double offset) {
  if (component < 1 || component > 6) return;
  gain_[component - 1] = gain;
  offset_[component - 1] = offset;
}

double DosingMachine::ActualFlow(int component) {
  if (!pumps_ || component < 1 || component > 6) return 0.0;
  double f = source_->SetFlow(component) * gain_[component - 1] + offset_[component - 1];
  return std::max(0.0, f);
}

uint16_t DosingMachine::AnalogRaw(int head, int channel) {
  channel &= 7;
  const int fixed = fixedAnalog_[head - 1][channel];
  if (fixed != kNoFixedReading) return static_cast<uint16_t>(fixed);
  if (channel == 3 || channel == 7) return 0;
  // Head 2, channel 5 gives 3 + 1 + 1 = component 5.
  const int component = 3 * (head - 1) + channel % 4 + 1;
  // With the pumps off this is the reading for 0 bar, 819, not 0.
  if (channel >= 4) return PressureRaw(pumps_ ? pressure_[component - 1] : 0);
  const double t = temperature_[component - 1];
  return thermometers_[head - 1] == Thermometer::Resistance ? TemperatureRawRtd(t)
                                                            : TemperatureRawAna(t);
}

uint16_t DosingMachine::PressureRaw(double bar) {
  // A little above the bar's reading, so that a division cut towards zero still gives the
  // whole bar.
  const double steps = bar > 0 ? std::ceil(bar * 5.46 + 0.01) : std::round(bar * 5.46);
  return static_cast<uint16_t>(std::clamp(std::lround(819 + steps), 0L, 4095L));
}

uint16_t DosingMachine::TemperatureRawAna(double celsius) {
  // 25 degrees gives 819 + 819 = 1638; full scale is reached at 100.
  return static_cast<uint16_t>(std::clamp(std::lround(819 + celsius * 32.76), 0L, 4095L));
}

uint16_t DosingMachine::TemperatureRawRtd(double celsius) {
  // This scale has no zero offset: 25 degrees gives 1000, and anything below zero reads 0.
  return static_cast<uint16_t>(std::clamp(std::lround(celsius * 40), 0L, 4095L));
}

void DosingMachine::FlowCardOutputWritten(int card, uint8_t value) {
  Sync();
  uint8_t before = flowOutputs_[card - 1];
  flowOutputs_[card - 1] = value;
  if (card == 1 && (value & 0x40) && !(before & 0x40)) {
    for (int h = 1; h <= 2; ++h) {
      int64_t delay = requestWhenReady_[h - 1];
      if (delay != kNever) At(clock_.Now() + delay, [this, h] { SetOpenRequest(h, true); });
    }
  }
  if (onFlowCardOutput && value != before) onFlowCardOutput(card, before, value);
}

void DosingMachine::IoCardOutputWritten(int head, uint8_t value) {
  Sync();
  const uint8_t before = heads_[head - 1].OutputLatch();
  heads_[head - 1].WriteOutputs(value, clock_.Now());
  // A head that closed within the write may have planned an action for this very moment; it runs
  // before the observer is told. Unlike the flow card, this reports unchanged values too.
  Sync();
  if (onIoCardOutput) onIoCardOutput(head, before, value);
}

}  // namespace sim
