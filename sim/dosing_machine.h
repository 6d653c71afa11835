// The dosing machine behind the collector's plant cards: the strobe and the mould position,
// the measuring-allowed and the other plant inputs, the open-mixing-head requests, early stop
// and no-count, the two mixing heads with their drive on the I/O cards, the flows of the six
// components and the analog inputs.
//
// Nothing runs by itself: every card access brings the dosing machine to the PC clock first
// (Sync), processing the head transitions and the scheduled signal changes that fall due,
// in time order. Until the next of them is due the inputs are read as they stand, so an
// access between two events costs little more than the bus. A test or a scenario drives it by
// setting signals now or at a given PC time (At, PulseStrobe), and by a few automatic reactions
// (the request following the collector's ready output and dropping after the head closed).
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <map>

#include "platform/pc/clock.h"

namespace sim {

inline constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

// Where the dosing machine takes the set flow of each component, in g/s: a settable table,
// or the DAC boards through the same interface.
class SetFlowSource {
 public:
  virtual ~SetFlowSource() = default;
  virtual double SetFlow(int component) = 0;  // component 1..6
};

class ManualSetFlows : public SetFlowSource {
 public:
  void Set(int component, double gramsPerSecond);
  double SetFlow(int component) override;

 private:
  std::array<double, 6> flows_{};
};

// One mixing head and its drive on the head's I/O card. The card's output bit 5 enables the
// drive; a rising edge of bit 4 (the start pulse) while bit 5 is set opens the head after its
// opening delay (a pulse while the head is still opening starts that delay again). While the head
// reports open, the card's preset shot timer counts down 10000 a second; when it runs out the head
// closes (after its closing delay, during which it still reports open and the timer goes on into
// negative counts). Clearing bit 5 closes it too.
class MixingHead {
 public:
  enum class State { Closed, Opening, Open, Closing };

  int64_t openingDelayNs = 5'000'000;  // kNever: the head never reports open
  int64_t closingDelayNs = 0;

  // Brings the head to PC time t, which never goes back.
  void AdvanceTo(int64_t t) {
    t = std::max(t, now_);  // PC time never goes back; what is due now is still taken
    if (t >= NextTransition())
      AdvanceThrough(t);
    else
      now_ = t;
  }
  // Time of the next transition, kNever when none is due.
  int64_t NextTransition() const {
    switch (state_) {
      case State::Opening:
        return openAt_;
      case State::Open:
        return runOutAt_;
      case State::Closing:
        return closeAt_;
      case State::Closed:
        break;
    }
    return kNever;
  }

  void WriteOutputs(uint8_t latch, int64_t t);
  // Preset shot timer bytes: 0 low, 1 middle, 2 high (ports +08h, +0Ch, +10h).
  void WritePresetByte(int index, uint8_t value, int64_t t);
  uint8_t ReadPresetByte(int index, int64_t t);
  uint32_t ShotTimerCount(int64_t t);  // the 24-bit count

  State StateAt(int64_t t) {
    AdvanceTo(t);
    return state_;
  }
  bool OpenSignal(int64_t t) {
    const State s = StateAt(t);
    return s == State::Open || s == State::Closing;
  }
  // Nanoseconds the open signal has been active since the dosing machine started: the gate of the
  // card timer's counter 2 and of the preset timer.
  int64_t OpenNs(int64_t t);

  int Openings() const { return openings_; }
  int64_t LastOpenedAt() const { return lastOpenedAt_; }
  int64_t LastClosedAt() const { return lastClosedAt_; }
  uint8_t OutputLatch() const { return latch_; }

  // Called when the head reports open / has closed (its open signal dropped), with the
  // PC time.
  std::function<void(int64_t)> onOpened;
  std::function<void(int64_t)> onClosed;

 private:
  static constexpr int64_t kTimerStepNs = 100'000;  // 10000 counts a second
  void AdvanceThrough(int64_t t);                   // the transitions due up to t, in order
  void EnterOpen(int64_t t);
  void StartClosing(int64_t t);
  void FinishClosing(int64_t t);
  void PlanRunOut(int64_t t);
  uint32_t CountAt(int64_t t);  // the count at t, the head already brought to t

  State state_ = State::Closed;
  int64_t now_ = 0;
  uint8_t latch_ = 0;
  int64_t openAt_ = kNever;
  int64_t runOutAt_ = kNever;
  int64_t closeAt_ = kNever;
  int64_t openSince_ = 0;
  int64_t openNsBefore_ = 0;  // open time of the earlier openings
  uint32_t timerBase_ = 0;    // count at the reference
  int64_t timerRefOpenNs_ = 0;
  int openings_ = 0;
  int64_t lastOpenedAt_ = -1;
  int64_t lastClosedAt_ = -1;
};

class DosingMachine {
 public:
  explicit DosingMachine(platform::Clock& clock);
  DosingMachine(const DosingMachine&) = delete;
  DosingMachine& operator=(const DosingMachine&) = delete;

  // Brings the dosing machine to the PC clock.
  void Sync() {
    if (clock_.Now() >= NextEvent() && !syncing_) SyncDue();
  }
  int64_t Now() const { return clock_.Now(); }

  // Schedules an action at a PC time; actions due at the same time run in the order
  // they were scheduled. An action in the past runs at the next access.
  void At(int64_t timeNs, std::function<void()> action);
  // Strobe active from the given time for the given length.
  void PulseStrobe(int64_t fromNs, int64_t lengthNs);
  // The PC time of the next scheduled action or head transition, kNever when none is due.
  int64_t NextEvent() const {
    return std::min({NextAction(), heads_[0].NextTransition(), heads_[1].NextTransition()});
  }

  // Flow-counter card 1 inputs (an active input reads 0 on the card).
  void SetStrobe(bool active) { SetFlowCardInput(1, 0, active); }
  void SetMeasuringAllowed(bool active) { SetFlowCardInput(1, 2, active); }
  // Any bit of a card's input byte at +800h: card 1 or 2, bit 0..7.
  void SetFlowCardInput(int card, int bit, bool active) {
    SetActive(flowInputs_[card - 1], bit, active);
  }
  // The head inputs of the head's card: bit 5 (regulation allowed) and bit 7.
  void SetHeadInput5(int head, bool active) { SetFlowCardInput(head, 5, active); }
  void SetHeadInput7(int head, bool active) { SetFlowCardInput(head, 7, active); }
  // Card 1 +400h reads the complement of the position; bit 6 reads 0 also while the
  // "further" signal is active.
  void SetPosition(uint8_t position) { position_ = position; }
  void SetFurther(bool active) { further_ = active; }
  // The second input byte of card 2 (+400h), as read.
  void SetFlowCard2SecondInput(uint8_t raw) { card2Second_ = raw; }

  // I/O card inputs (an active input reads 0 on the card; bit 0 is the head's open signal).
  void SetOpenRequest(int head, bool active) { SetIoCardInput(head, 3, active); }
  void SetEarlyStop(bool active) { SetIoCardInput(1, 7, active); }
  void SetNoCount(bool active) { SetIoCardInput(1, 1, active); }
  void SetIoCardInput(int head, int bit, bool active) {
    SetActive(ioInputs_[head - 1], bit, active);
  }
  bool OpenRequest(int head) const { return !(ioInputs_[head - 1] & 0x08); }
  bool EarlyStop() const { return !(ioInputs_[0] & 0x80); }
  bool Further() const { return further_; }

  // The request of a head goes active the given time after flow-counter output 6 (the
  // collector ready for the shot) comes on; kNever switches it off.
  void RequestWhenReady(int head, int64_t delayNs) { requestWhenReady_[head - 1] = delayNs; }
  // The request of a head drops the given time after the head has closed; kNever: stays.
  void ReleaseRequestAfterClose(int head, int64_t delayNs) {
    releaseAfterClose_[head - 1] = delayNs;
  }

  MixingHead& Head(int head) { return heads_[head - 1]; }

  // Listeners of a plant sequence: a head reported open or closed (head 1 or 2, PC time),
  // the collector wrote a flow-counter card's output byte (card 1 or 2, before, now).
  std::function<void(int, int64_t)> onHeadOpened;
  std::function<void(int, int64_t)> onHeadClosed;
  std::function<void(int, uint8_t, uint8_t)> onFlowCardOutput;
  // The collector wrote an I/O card's output byte (head 1 or 2, before, now).
  std::function<void(int, uint8_t, uint8_t)> onIoCardOutput;

  // Flows: actual flow = set flow x gain + offset while the pumps run, else 0.
  void UseFlowSource(SetFlowSource* source) { source_ = source ? source : &manual_; }
  ManualSetFlows& ManualFlows() { return manual_; }
  void SetSetFlow(int component, double gramsPerSecond) { manual_.Set(component, gramsPerSecond); }
  void SetFlowResponse(int component, double gain, double offset);
  void SetPumps(bool running) { pumps_ = running; }
  double ActualFlow(int component);

  // Temperatures and pressures of the components, as the sensors on the I/O cards' analog
  // channels give them (channels 0..2 temperatures, 4..6 pressures of the head's three
  // components; 3 and 7 read 0). A pressure is there while the pumps run. The defaults are
  // those of the sample plant's moulds: 25 degrees everywhere, line pressures 150, 160, 0,
  // 140, 150 and 0 bar.
  void SetTemperature(int component, double celsius) { temperature_[component - 1] = celsius; }
  void SetPressure(int component, double bar) { pressure_[component - 1] = bar; }
  double Temperature(int component) const { return temperature_[component - 1]; }
  double Pressure(int component) const { return pressure_[component - 1]; }
  // The temperature sensors of a head's card: resistance thermometers (the default) or
  // 4-20 mA transmitters.
  enum class Thermometer { Resistance, Transmitter };
  void SetThermometers(int head, Thermometer kind) { thermometers_[head - 1] = kind; }
  // A fixed 12-bit reading on one channel instead of the sensor's; NoFixedReading goes back
  // to the sensor.
  static constexpr int kNoFixedReading = -1;
  void SetAnalogRaw(int head, int channel, int raw) {
    fixedAnalog_[head - 1][channel & 7] = raw < 0 ? kNoFixedReading : raw & 0x0FFF;
  }
  // The reading a conversion of the channel gives now.
  uint16_t AnalogRaw(int head, int channel);
  static uint16_t PressureRaw(double bar);            // 819 + 5.46 per bar, rounded up
  static uint16_t TemperatureRawAna(double celsius);  // 819 + 32.76 per degree
  static uint16_t TemperatureRawRtd(double celsius);  // 40 per degree

  // What the cards read and what they tell the dosing machine.
  uint8_t FlowCardInputByte(int card) {
    Sync();
    return flowInputs_[card - 1];
  }
  uint8_t FlowCardSecondInput(int card) {
    Sync();
    if (card != 1) return card2Second_;
    uint8_t v = static_cast<uint8_t>(~position_);
    if (further_) v &= 0xBF;
    return v;
  }
  void FlowCardOutputWritten(int card, uint8_t value);
  uint8_t FlowCardOutput(int card) const { return flowOutputs_[card - 1]; }
  // Bit 0 is the head's open signal, whatever was set for it.
  uint8_t IoCardInputByte(int head) {
    Sync();
    const uint8_t v = ioInputs_[head - 1] | 0x01;
    return heads_[head - 1].OpenSignal(clock_.Now()) ? v & 0xFE : v;
  }
  void IoCardOutputWritten(int head, uint8_t value);

 private:
  // An input byte as the card reads it: an active input is a 0 bit.
  static void SetActive(uint8_t& byte, int bit, bool active) {
    const auto mask = static_cast<uint8_t>(1u << bit);
    byte = active ? byte & ~mask : byte | mask;
  }
  // The time of the first scheduled action, kNever when there is none.
  int64_t NextAction() const { return events_.empty() ? kNever : events_.begin()->first; }
  // The actions and head transitions due by now, in time order.
  void SyncDue();
  void HeadClosed(int head, int64_t t);

  platform::Clock& clock_;
  std::multimap<int64_t, std::function<void()>> events_;
  std::array<MixingHead, 2> heads_;
  std::array<uint8_t, 2> flowInputs_{0xFF, 0xFF};  // as read: active low
  std::array<uint8_t, 2> ioInputs_{0xFF, 0xFF};
  std::array<uint8_t, 2> flowOutputs_{};
  uint8_t position_ = 0;
  bool further_ = false;
  uint8_t card2Second_ = 0xFF;
  std::array<int64_t, 2> requestWhenReady_{kNever, kNever};
  std::array<int64_t, 2> releaseAfterClose_{kNever, kNever};
  ManualSetFlows manual_;
  SetFlowSource* source_ = &manual_;
  std::array<double, 6> gain_{1, 1, 1, 1, 1, 1};
  std::array<double, 6> offset_{};
  bool pumps_ = true;
  std::array<double, 6> temperature_{25, 25, 25, 25, 25, 25};
  std::array<double, 6> pressure_{150, 160, 0, 140, 150, 0};
  std::array<Thermometer, 2> thermometers_{Thermometer::Resistance, Thermometer::Resistance};
  std::array<std::array<int, 8>, 2> fixedAnalog_{
      {{-1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1, -1, -1, -1, -1, -1, -1}}};
  bool syncing_ = false;
};

}  // namespace sim
