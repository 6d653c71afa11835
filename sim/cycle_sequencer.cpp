#include "sim/cycle_sequencer.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sim {

namespace {
constexpr int64_t kPrepareNs = 100'000'000;
constexpr int64_t kShortestStrobeNs = 150'000'000;
constexpr uint8_t kReadyBit = 0x40;        // flow-counter output 6
constexpr uint8_t kCycleOutputBit = 0x02;  // I/O card 1 output 1, active low
constexpr uint8_t kCardOneOutputs = 0x0E;  // I/O card 1 outputs 1 to 3, all off when set
constexpr int kStopRequestInput = 6;       // flow-counter card 1

void PutWord(std::array<uint8_t, 512>& block, int byte, uint16_t value) {
  block[byte] = static_cast<uint8_t>(value >> 8);
  block[byte + 1] = static_cast<uint8_t>(value);
}

// The PLC's BCD word with exponent: digits d2 d1 d0 and exponent d3 (nibbles from the top)
// for (d2 + d1/10 + d0/100) x 10^d3; negative values give 0, values of 10000 and more the
// largest word.
uint16_t BcdWord(double value) {
  if (!(value > 0)) return 0;
  for (int exponent = 0; exponent <= 3; ++exponent) {
    const long digits = std::lround(value * 100 / std::pow(10.0, exponent));
    if (digits <= 999)
      return static_cast<uint16_t>(exponent << 12 | (digits / 100) << 8 | (digits / 10 % 10) << 4 |
                                   digits % 10);
  }
  return 0x3999;
}

// A value drifting around its middle with the period given, at the time in seconds.
double Drift(double seconds, double middle, double amplitude, double periodS, double phase) {
  return middle + amplitude * std::sin(2 * std::numbers::pi * seconds / periodS + phase);
}
}  // namespace

CycleSequencer::CycleSequencer(DosingMachine& machine, PlcPeer& plc)
    : machine_(machine), plc_(plc) {
  plc_.onFetch = [this](uint8_t block, int64_t time) {
    if (displayWords && block == layout.positionBlock) WriteDisplayWords(time);
  };
  machine_.onFlowCardOutput = [this](int card, uint8_t before, uint8_t now) {
    if (card == 1 && ((before ^ now) & kReadyBit)) ReadyChanged(now & kReadyBit);
  };
  machine_.onIoCardOutput = [this](int head, uint8_t before, uint8_t now) {
    if (head != 1) return;
    if ((before ^ now) & kCycleOutputBit) CycleOutputChanged(!(now & kCycleOutputBit));
    if ((now & kCardOneOutputs) == kCardOneOutputs && !(machine_.FlowCardOutput(1) & kReadyBit))
      CollectorReset();
  };
  machine_.onHeadOpened = [this](int head, int64_t t) { HeadOpened(head, t); };
  machine_.onHeadClosed = [this](int head, int64_t t) { HeadClosed(head, t); };
}

CycleSequencer::~CycleSequencer() {
  plc_.onFetch = nullptr;
  machine_.onFlowCardOutput = nullptr;
  machine_.onIoCardOutput = nullptr;
  machine_.onHeadOpened = nullptr;
  machine_.onHeadClosed = nullptr;
}

void CycleSequencer::Later(int64_t t, std::function<void()> action) {
  const uint64_t run = run_, cycle = cycle_;
  machine_.At(t, [this, run, cycle, action = std::move(action)] {
    if (running_ && run == run_ && cycle == cycle_) action();
  });
}

void CycleSequencer::InSequence(int64_t t, std::function<void()> action) {
  const uint64_t run = run_;
  machine_.At(t, [this, run, action = std::move(action)] {
    if (running_ && run == run_) action();
  });
}

void CycleSequencer::Run(std::vector<CyclePlan> cycles, int64_t firstStrobeNs, bool repeat) {
  ++run_;
  cycles_ = std::move(cycles);
  repeat_ = repeat;
  running_ = !cycles_.empty();
  index_ = 0;
  if (!running_) return;
  // The machine is running: measuring is allowed (or not) from now on, not only from the
  // first cycle, so the collector's measured values have settled by the first strobe.
  machine_.SetMeasuringAllowed(cycles_[0].measuringAllowed);
  const int64_t strobeAt = std::max(firstStrobeNs, machine_.Now());
  InSequence(std::max(machine_.Now(), strobeAt - kPrepareNs),
             [this, strobeAt] { Prepare(strobeAt); });
}

void CycleSequencer::Stop() {
  running_ = false;
  ++run_;
}

void CycleSequencer::Prepare(int64_t strobeAt) {
  if (onPrepare) {
    onPrepare(started_);
    if (!running_) return;
  }
  // A new cycle: whatever the last one still had planned is dropped.
  ++cycle_;
  const CyclePlan& plan = cycles_[index_];
  ready_ = false;
  requested_ = false;
  shot_ = 0;
  earlyStopPlanned_ = false;
  restarting_ = false;
  reset_ = false;
  releasedAt_ = kNever;
  machine_.SetNoCount(false);
  WritePlcData(plan);
  machine_.SetPosition(static_cast<uint8_t>(plan.position));
  machine_.SetMeasuringAllowed(plan.measuringAllowed);
  machine_.SetFlowCardInput(1, 1, plan.supervised);
  if (plan.plcFault != PlcFault::None)
    plc_.FailExchanges(plc_.Exchanges() + plan.plcFaultFirst, plan.plcFaultCount, plan.plcFault);
  SetHeadForShot(0);
  Later(strobeAt, [this, strobeAt] { Strobe(strobeAt); });
}

void CycleSequencer::WritePlcData(const CyclePlan& plan) {
  // Word w of a block lies at bytes 2w and 2w + 1; the collector fetches the position
  // telegram from word 1, the mould name from word 4 and the barcode from word 30.
  std::array<uint8_t, 512>& position = plc_.DataBlock(layout.positionBlock);
  PutWord(position, 2 + 2, plan.position);
  PutWord(position, 2 + 4, static_cast<uint16_t>(plan.mouldTemperature1));
  PutWord(position, 2 + 6, static_cast<uint16_t>(plan.mouldTemperature2));
  PutWord(position, 2 + 8, plan.flags);
  std::array<uint8_t, 512>& names = plc_.DataBlock(layout.mouldNameBlock);
  PutWord(names, 8 + 0, plan.mainNumber);
  PutWord(names, 8 + 2, plan.subNumber);
  for (std::size_t i = 0; i < 10; ++i)
    names[8 + 4 + i] = i < plan.nameCharacters.size() ? plan.nameCharacters[i] : ' ';
  for (std::size_t i = 0; i < 6; ++i)
    names[60 + i] = i < plan.barcode.size() ? plan.barcode[i] : '0';
  // A SINEC L1 slave answers every exchange with the same 64 bytes: the position telegram's.
  std::fill(plc_.sinecAnswer.begin(), plc_.sinecAnswer.end(), 0);
  for (int i = 0; i < 10; ++i) plc_.sinecAnswer[i] = position[2 + i];
}

void CycleSequencer::WriteDisplayWords(int64_t time) {
  const double s = static_cast<double>(time) / 1e9;
  // The tanks are filled up again every 320 shots.
  const int sinceFilled = shotsMade_ % 320;
  const double values[11] = {
      double(started_),
      double(shotsMade_),
      Drift(s, 45.0, 1.5, 300, 0),
      Drift(s, 52.0, 1.2, 420, 2),
      started_ == 0 ? 0.0 : 118.0 + (started_ * 7) % 11,
      previousStrobe_ < 0 ? 0.0 : static_cast<double>(lastStrobe_ - previousStrobe_) / 1e9,
      Drift(s, 38.0, 0.8, 600, 1),
      92.0 - 0.25 * sinceFilled,
      88.0 - 0.22 * sinceFilled,
      Drift(s, 6.2, 0.06, 90, 0),
      Drift(s, 21.5, 0.6, 900, 4),
  };
  std::array<uint8_t, 512>& block = plc_.DataBlock(layout.positionBlock);
  for (int i = 0; i < 11; ++i) {
    const double v = values[i];
    uint16_t word = 0;
    switch (kPlcDisplayWords[i].coding) {
      case kPlcBcd:
        word = BcdWord(v);
        break;
      case kPlcTenths:
        word = static_cast<uint16_t>(std::lround(v * 10));
        break;
      default:
        word = static_cast<uint16_t>(std::lround(v));
        break;
    }
    PutWord(block, 2 * (kFirstPlcDisplayWord + i), word);
  }
}

void CycleSequencer::Strobe(int64_t strobeAt) {
  const CyclePlan& plan = cycles_[index_];
  ++started_;
  previousStrobe_ = lastStrobe_;
  lastStrobe_ = strobeAt;
  const int64_t length = std::max(plan.strobeNs, kShortestStrobeNs);
  machine_.SetStrobe(true);
  const int64_t release = strobeAt + length;
  InSequence(release, [this, release] {
    machine_.SetStrobe(false);
    releasedAt_ = release;
    if (ready_) RequestShots(release);
  });
  // The next cycle comes at the machine's own pace (or earlier, after the reset).
  std::size_t following = index_ + 1;
  if (following == cycles_.size()) {
    if (!repeat_) return;
    following = 0;
  }
  PlanNext(following, strobeAt + plan.periodNs);
}

void CycleSequencer::PlanNext(std::size_t following, int64_t strobeAt) {
  const uint64_t next = ++next_;
  InSequence(std::max(machine_.Now(), strobeAt - kPrepareNs), [this, following, strobeAt, next] {
    if (next != next_) return;
    index_ = following;
    Prepare(strobeAt);
  });
}

void CycleSequencer::CollectorReset() {
  // Only the reset of a cycle whose strobe came and went.
  if (!running_ || reset_ || releasedAt_ == kNever) return;
  reset_ = true;
  // The machine holds its no-count input until the collector is done with the cycle.
  machine_.SetNoCount(false);
  const CyclePlan& plan = cycles_[index_];
  if (!plan.measuringInIdle) machine_.SetMeasuringAllowed(false);
  if (plan.afterResetNs == kNever) return;
  std::size_t following = index_ + 1;
  if (following == cycles_.size()) {
    if (!repeat_) return;
    following = 0;
  }
  PlanNext(following, machine_.Now() + plan.afterResetNs);
}

void CycleSequencer::ReadyChanged(bool on) {
  if (!running_) return;
  ready_ = on;
  if (on && releasedAt_ != kNever) RequestShots(machine_.Now());
}

void CycleSequencer::CycleOutputChanged(bool on) {
  // The collector gave the cycle up (or ended it): the machine takes its requests back.
  if (running_ && !on && requested_) EndCycle();
}

void CycleSequencer::RequestShots(int64_t from) {
  const CyclePlan& plan = cycles_[index_];
  if (plan.shots.empty() || requested_) return;
  requested_ = true;
  Later(from + plan.requestDelayNs, [this] {
    const CyclePlan& p = cycles_[index_];
    for (const ShotPlan& s : p.shots) {
      machine_.SetOpenRequest(s.head, true);
      if (s.noCount) machine_.SetNoCount(true);
    }
  });
}

void CycleSequencer::SetHeadForShot(std::size_t shot) {
  const CyclePlan& plan = cycles_[index_];
  if (shot >= plan.shots.size()) return;
  const ShotPlan& s = plan.shots[shot];
  machine_.Head(s.head).openingDelayNs = s.openingDelayNs;
}

void CycleSequencer::HeadOpened(int head, int64_t t) {
  if (!running_ || !requested_) return;
  const CyclePlan& plan = cycles_[index_];
  if (shot_ >= plan.shots.size() || plan.shots[shot_].head != head) return;
  const ShotPlan& s = plan.shots[shot_];
  machine_.SetFurther(false);
  if (restarting_) {
    // Open again after the early stop: the rest of the shot.
    restarting_ = false;
    machine_.Head(head).openingDelayNs = s.openingDelayNs;
    return;
  }
  const int first = head == 1 ? 1 : 4;
  for (int k = first; k < first + 3; ++k) machine_.SetFlowResponse(k, s.flowGain, 0.0);
  if (s.earlyStopAfterNs != kNever) {
    const int64_t on = t + s.earlyStopAfterNs;
    const int64_t off = on + s.earlyStopHoldNs;
    earlyStopPlanned_ = true;
    Later(on, [this, off, ends = s.endedByEarlyStop] {
      machine_.SetEarlyStop(true);
      if (ends)
        for (const ShotPlan& p : cycles_[index_].shots) machine_.SetOpenRequest(p.head, false);
      Later(off, [this] {
        machine_.SetEarlyStop(false);
        earlyStopPlanned_ = false;
      });
    });
  }
  if (s.stopRequestAfterNs != kNever) {
    const int64_t on = t + s.stopRequestAfterNs;
    Later(on, [this, off = on + s.stopRequestHoldNs] {
      machine_.SetFlowCardInput(1, kStopRequestInput, true);
      Later(off, [this] { machine_.SetFlowCardInput(1, kStopRequestInput, false); });
    });
  }
}

void CycleSequencer::HeadClosed(int head, int64_t t) {
  if (!running_ || !requested_) return;
  const CyclePlan& plan = cycles_[index_];
  if (shot_ >= plan.shots.size() || plan.shots[shot_].head != head) return;
  if (earlyStopPlanned_ && machine_.EarlyStop() && machine_.OpenRequest(head)) {
    // Stopped by the early stop while the machine still wants the shot: the restart
    // reports the head open as planned (at once, later or never).
    restarting_ = true;
    machine_.Head(head).openingDelayNs = plan.shots[shot_].reopeningDelayNs;
    return;
  }
  const int first = head == 1 ? 1 : 4;
  for (int k = first; k < first + 3; ++k) machine_.SetFlowResponse(k, 1.0, 0.0);
  ++shot_;
  ++shotsMade_;
  earlyStopPlanned_ = false;
  SetHeadForShot(shot_);
  if (shot_ == plan.shots.size()) {
    Later(t + plan.releaseAfterLastCloseNs, [this] { EndCycle(); });
  } else if (plan.shots[shot_].furtherAfterNs != kNever) {
    Later(t + plan.shots[shot_].furtherAfterNs, [this] { machine_.SetFurther(true); });
  }
}

void CycleSequencer::EndCycle() {
  const CyclePlan& plan = cycles_[index_];
  for (const ShotPlan& s : plan.shots) {
    machine_.SetOpenRequest(s.head, false);
    machine_.Head(s.head).openingDelayNs = ShotPlan{}.openingDelayNs;
  }
  machine_.SetEarlyStop(false);
  machine_.SetFlowCardInput(1, kStopRequestInput, false);
  machine_.SetFurther(false);
  requested_ = false;
  restarting_ = false;
  earlyStopPlanned_ = false;
  if (!plan.measuringInIdle) machine_.SetMeasuringAllowed(false);
  // Nothing of this cycle is left to happen.
  ++cycle_;
}

}  // namespace sim
