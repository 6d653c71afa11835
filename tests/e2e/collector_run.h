// Test fixture of the end-to-end cycle scenarios: trovald's main block on virtual time, on
// the sample working directory, with the simulated plant's cycle sequence and its PLC on
// COM1, keys from a key script.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/backend/backend.h"
#include "platform/kit/datetime.h"
#include "platform/pascal/real6.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "tests/support/pc_test.h"
#include "tests/support/plant_test.h"

namespace testsupport {

// One day-log record as its bytes lie in the file: integers little-endian, Reals of 6 bytes,
// the set values in the block at 43 and the actual values in the block at 191.
struct DayLogRecord {
  const uint8_t* p;
  int Word(int at) const { return p[at] | p[at + 1] << 8; }
  int32_t Long(int at) const {
    int32_t v;
    std::memcpy(&v, p + at, 4);
    return v;
  }
  double Real(int at) const { return platform::Real6::FromBytes(p + at).ToDouble(); }
  std::string Name() const { return std::string(reinterpret_cast<const char*>(p + 11), p[10]); }
  bool Alarm(int code) const { return p[419 + (code - 1) / 8] & (1 << ((code - 1) % 8)); }
  bool NoAlarm() const {
    return std::all_of(p + 419, p + 427, [](uint8_t b) { return b == 0; });
  }
  // The alarm codes 1..64 of the record's alarm set, in order.
  std::vector<int> Alarms() const {
    std::vector<int> codes;
    for (int c = 1; c <= 64; ++c)
      if (Alarm(c)) codes.push_back(c);
    return codes;
  }
  uint32_t Warnings() const { return static_cast<uint32_t>(Long(519)); }
  int Shot() const { return p[518] & 0x0F; }
  double Weight(int block) const { return Real(block); }
  double Time(int block) const { return Real(block + 6); }
  double Flow(int block, int k) const { return Real(block + 12 + 6 * (k - 1)); }
};
inline constexpr int kSetValues = 43;
inline constexpr int kActualValues = 191;
inline constexpr std::size_t kDayLogRecordBytes = 559;

// The records of a day-log file, read whole.
class DayLogFile {
 public:
  explicit DayLogFile(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Records() const { return bytes_.size() / kDayLogRecordBytes; }
  bool Whole() const { return bytes_.size() % kDayLogRecordBytes == 0; }
  DayLogRecord operator[](std::size_t i) const {
    return DayLogRecord{reinterpret_cast<const uint8_t*>(bytes_.data()) + i * kDayLogRecordBytes};
  }

 private:
  std::string bytes_;
};

// The plant's outputs as the collector switched them: every change of flow-counter card 1's
// output byte and of I/O card 1's, with the PC time. Listens beside the plant's own
// sequence, which goes on getting every change.
class OutputLog {
 public:
  struct Change {
    int64_t time;
    bool ioCard;  // I/O card 1, else flow-counter card 1
    uint8_t before, now;
  };
  explicit OutputLog(sim::DosingMachine& machine) {
    auto flow = machine.onFlowCardOutput;
    machine.onFlowCardOutput = [this, &machine, flow](int card, uint8_t before, uint8_t now) {
      if (card == 1) changes_.push_back({machine.Now(), false, before, now});
      if (flow) flow(card, before, now);
    };
    auto io = machine.onIoCardOutput;
    machine.onIoCardOutput = [this, &machine, io](int head, uint8_t before, uint8_t now) {
      if (head == 1) changes_.push_back({machine.Now(), true, before, now});
      if (io) io(head, before, now);
    };
  }
  // The times at which an output went on (or off): flow-counter output n (bit n, on when
  // set), or I/O card 1 output n (bit n, on when clear).
  std::vector<int64_t> Switched(bool ioCard, int n, bool on) const {
    std::vector<int64_t> times;
    const uint8_t bit = static_cast<uint8_t>(1u << n);
    for (const Change& c : changes_) {
      if (c.ioCard != ioCard || !((c.before ^ c.now) & bit)) continue;
      const bool nowOn = ioCard ? !(c.now & bit) : (c.now & bit) != 0;
      if (nowOn == on) times.push_back(c.time);
    }
    return times;
  }

 private:
  std::vector<Change> changes_;
};

class CollectorRunTest : public PlantTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    apps::FillSampleWorkDir();
  }
  platform::PcOptions Options() override {
    platform::PcOptions o = PcTest::Options();
    o.args = args_;
    o.programPath = "C:\\TROVALD.EXE";
    return o;
  }
  // Starts trovald with the key script and the plant's cycles, the first strobe the given
  // time after the start; the exit code, or -1 when the run ended waiting for a key the
  // script no longer had. The plant is ready for inspection afterwards; `before` may plan
  // more of the plant before the run.
  int RunCollector(const std::string& keys, std::vector<sim::CyclePlan> cycles,
                   int64_t firstStrobeNs, const std::function<void(sim::Plant&)>& before = {}) {
    plant.reset();
    Restart({{"KEYS", keys}});
    InstallPlant();
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    plant->sequencer.Run(std::move(cycles), Pc().clock.Now() + firstStrobeNs);
    if (before) before(*plant);
    try {
      return RunUntilHalt([] { cycle::MainBlock(); });
    } catch (const platform::KeyScriptExhausted&) {
      return -1;
    }
  }

  // A cycle of the plant at the position with the shots, the next strobe periodNs after its.
  static sim::CyclePlan CycleAt(uint16_t position, std::vector<sim::ShotPlan> shots,
                                int64_t periodNs) {
    sim::CyclePlan c;
    c.position = position;
    c.shots = std::move(shots);
    c.periodNs = periodNs;
    return c;
  }
  // The day log of the run's day, as the collector left it (no records when none).
  DayLogFile TodaysDayLog() {
    const std::string name =
        "LOG/" + platform::kit::DateToDateString("yyyymmdd", platform::kit::Today()) + ".LO5";
    return DayLogFile(FileExists(name) ? ReadFile(name) : std::string());
  }

  std::vector<std::string> args_;
};

}  // namespace testsupport
