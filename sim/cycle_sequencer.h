// The dosing machine's own sequence of mould cycles, as a scenario or the default run plans
// it: for each cycle the mould position (in the PLC's data blocks, or on flow-counter card 1's
// second input byte when there is no PLC), the strobe, the measuring-allowed input, the
// open-mixing-head requests of its shots and what goes wrong in them.
//
// One cycle, from its strobe at time S:
//   S - 100 ms  the PLC's data blocks get the cycle's telegrams (position, mould temperatures,
//               flags; mould name; barcode), card 1 the position byte, the measuring-allowed
//               input its state, the chosen PLC exchanges their fault
//   S           strobe on, held for strobeNs (at least 150 ms)
//   release     strobe off
//   ready       the collector's ready output (flow-counter output 6) on: once the strobe is
//               released, after requestDelayNs, the open-MK requests (bit 3 of the I/O card)
//               of every head of the cycle's shots go on and stay on across the shots
//   shots       each head opens after the start pulse (its opening delay, or never) and
//               closes when its shot timer runs out; while it is open the flows follow the
//               shot's gain, early stop (I/O card 1 input 7) and no-count as planned; while
//               it is closed the components recirculate at their set flows. A head stopped
//               during an early stop is not the end of its shot when the machine still wants
//               it: the restart reports the head open again at once (or later, or never).
//               The machine's stop request comes while the head is open when planned.
//               Before a later shot the PLC's "further" signal (card 1 +400h bit 6) comes
//               when planned and goes when the head opens
//   end         the requests drop 100 ms (releaseAfterLastCloseNs) after the last planned
//               shot closed, or at once when the collector switches its cycle output (I/O
//               card 1 output 1) off
//   S + periodNs  the next cycle's strobe (or afterResetNs after the collector's reset)
// A cycle whose strobe the collector never answers still runs to its period.
//
// The PLC's display words (words 21 to 31 of the position block), when switched on, are
// brought up to date whenever the collector fetches from that block, as the PLC's own program
// would keep them: the cycles and shots so far, the last cycle's time and shot pressure, and
// temperatures, levels and the air pressure drifting slowly around their usual values.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/dosing_machine.h"
#include "sim/plc_peer.h"

namespace sim {

// What one shot of a cycle does on the machine's side.
struct ShotPlan {
  int head = 1;                           // the head the machine asks to open
  int64_t openingDelayNs = 5'000'000;     // kNever: the head never reports open
  double flowGain = 1.0;                  // actual flows = set flows x gain while it is open
  int64_t earlyStopAfterNs = kNever;      // early stop this long after the head opened
  int64_t earlyStopHoldNs = 100'000'000;  // and held for this long
  // The machine ends the shot with its early stop: the requests drop with it, so the head
  // stays stopped.
  bool endedByEarlyStop = false;
  // The head, stopped by the early stop while the machine still wants the shot, reports open
  // this long after the collector's restart (kNever: it does not).
  int64_t reopeningDelayNs = 0;
  // The machine's stop request (flow-counter card 1 input 6) this long after the head
  // opened, held for stopRequestHoldNs.
  int64_t stopRequestAfterNs = kNever;
  int64_t stopRequestHoldNs = 100'000'000;
  // A pause ended by the PLC: the "further" signal this long after the previous shot's head
  // closed (kNever: not given).
  int64_t furtherAfterNs = kNever;
  // The no-count input held from the requests of the cycle until the collector's reset.
  bool noCount = false;
};

struct CyclePlan {
  uint16_t position = 0;  // the PLC's position word; its low byte on card 1 without a PLC
  int64_t strobeNs = 200'000'000;
  // The next cycle's strobe comes periodNs after this one's; with afterResetNs, that long
  // after the collector has reset the cycle's outputs (I/O card 1 outputs 1 to 3 and the
  // ready output off again), periodNs being then the latest.
  int64_t periodNs = 10'000'000'000;
  int64_t afterResetNs = kNever;
  bool measuringAllowed = true;
  // False: measuring-allowed goes off when the machine ends the cycle (its requests drop)
  // and at the collector's reset, and stays off in the idle time until the next cycle (it
  // is on from the start of the run, so that the measured values settle before the first).
  bool measuringInIdle = true;
  // The supervision input (flow-counter card 1 input 1): while it is active the collector
  // judges the shot by its alarms and warnings.
  bool supervised = true;
  // PLC position telegram: mould temperatures x 10, flags (2: no shot 2, 4: no shot 3).
  int16_t mouldTemperature1 = 0;
  int16_t mouldTemperature2 = 0;
  uint16_t flags = 0;
  // PLC mould-name telegram: main and sub number and ten characters.
  uint16_t mainNumber = 0;
  uint16_t subNumber = 0;
  std::string nameCharacters = "          ";
  // PLC barcode telegram: six ASCII digits.
  std::string barcode = "000000";
  int64_t requestDelayNs = 100'000'000;
  // The requests drop this long after the last planned shot closed.
  int64_t releaseAfterLastCloseNs = 100'000'000;
  std::vector<ShotPlan> shots;  // none: the machine asks for no shot
  // The exchanges of the cycle that fail, counted from 1 at the cycle's first connection
  // request (each attempt of the collector is one exchange: five fail a whole fetch).
  PlcFault plcFault = PlcFault::None;
  int plcFaultFirst = 1;
  int plcFaultCount = 5;
};

// Data blocks and words of the PLC's telegrams, as the collector's configuration asks for
// them (position block, mould-name and barcode block).
struct PlcLayout {
  uint8_t positionBlock = 11;
  uint8_t mouldNameBlock = 12;
};

// Display word i (1..11) is word kFirstPlcDisplayWord + i - 1 of the position block.
inline constexpr int kFirstPlcDisplayWord = 21;
// One of the eleven display words as the sample plant's PLC fills it: its text and unit on
// the collector's PLC page, its coding (0 BCD with exponent, 1 the word, 2 the word / 10) and
// the decimals it is shown with. The sample working directory describes the words by this
// table.
struct PlcDisplayWord {
  std::string_view label;  // at most 20 characters
  std::string_view unit;   // at most 6
  uint8_t coding;
  uint8_t decimals;
};
// Degrees Celsius in the PC's code page.
inline constexpr std::string_view kDegreesC =
    "\xF8"
    "C";
inline constexpr uint8_t kPlcBcd = 0, kPlcWord = 1, kPlcTenths = 2;
inline constexpr std::array<PlcDisplayWord, 11> kPlcDisplayWords = {{
    {"Cycles", "", kPlcWord, 0},
    {"Shots", "", kPlcWord, 0},
    {"Mould temp. 1", kDegreesC, kPlcTenths, 1},
    {"Mould temp. 2", kDegreesC, kPlcTenths, 1},
    {"Shot pressure", "bar", kPlcBcd, 0},
    {"Cycle time", "s", kPlcBcd, 1},
    {"Oil temperature", kDegreesC, kPlcBcd, 1},
    {"Polyol tank", "%", kPlcBcd, 1},
    {"Iso tank", "%", kPlcBcd, 1},
    {"Air pressure", "bar", kPlcBcd, 2},
    {"Hall temperature", kDegreesC, kPlcTenths, 1},
}};

class CycleSequencer {
 public:
  CycleSequencer(DosingMachine& machine, PlcPeer& plc);
  ~CycleSequencer();
  CycleSequencer(const CycleSequencer&) = delete;
  CycleSequencer& operator=(const CycleSequencer&) = delete;

  PlcLayout layout;
  // The PLC keeps its display words up to date (above); off, they stay as they are.
  bool displayWords = false;

  // Runs the cycles in turn, the first strobe at the machine time given; with repeat the
  // list starts over after its last cycle. A running sequence is replaced.
  void Run(std::vector<CyclePlan> cycles, int64_t firstStrobeNs, bool repeat = false);
  // No further cycle starts; the inputs stay as they are.
  void Stop();

  // Called when a cycle is prepared (the idle time before its strobe), with the number of
  // cycles started so far; a Stop from there ends the sequence before that cycle.
  std::function<void(int)> onPrepare;

  // Cycles whose strobe came so far, and the machine time of the last strobe.
  int CyclesStarted() const { return started_; }
  int64_t LastStrobeAt() const { return lastStrobe_; }

 private:
  void Prepare(int64_t strobeAt);
  void Strobe(int64_t strobeAt);
  void ReadyChanged(bool on);
  void CycleOutputChanged(bool on);
  void RequestShots(int64_t from);
  void HeadOpened(int head, int64_t t);
  void HeadClosed(int head, int64_t t);
  void EndCycle();
  void CollectorReset();
  // Prepares the cycle of the list at the given strobe time, unless another next cycle has
  // been planned since.
  void PlanNext(std::size_t following, int64_t strobeAt);
  void WritePlcData(const CyclePlan& plan);
  void WriteDisplayWords(int64_t time);
  void SetHeadForShot(std::size_t shot);
  // An action of the running cycle: dropped when the sequence or the cycle changed since.
  void Later(int64_t t, std::function<void()> action);
  // An action of the running sequence: dropped only by Run or Stop.
  void InSequence(int64_t t, std::function<void()> action);

  DosingMachine& machine_;
  PlcPeer& plc_;
  std::vector<CyclePlan> cycles_;
  bool repeat_ = false;
  bool running_ = false;
  uint64_t run_ = 0;       // one per Run and Stop
  uint64_t cycle_ = 0;     // one per cycle prepared and per cycle ended
  std::size_t index_ = 0;  // the cycle in progress
  int started_ = 0;
  int64_t lastStrobe_ = -1;
  int64_t previousStrobe_ = -1;
  int shotsMade_ = 0;  // shots whose head closed, in all cycles
  int64_t releasedAt_ = kNever;
  bool ready_ = false;
  bool requested_ = false;
  std::size_t shot_ = 0;           // shots of the cycle whose head closed
  bool earlyStopPlanned_ = false;  // the running shot's early stop is on its way
  bool restarting_ = false;        // the head was stopped by the early stop, not closed
  bool reset_ = false;             // the collector has reset the running cycle
  uint64_t next_ = 0;              // one per next cycle planned
};

}  // namespace sim
