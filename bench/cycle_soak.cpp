#include "bench/cycle_soak.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/backend/backend.h"
#include "platform/backend/headless.h"
#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "platform/pc/video_memory.h"
#include "services/preset_counters.h"
#include "sim/plant.h"

namespace soak {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kFirstStrobeNs = 10'000 * kNsPerMs;
constexpr int64_t kStrobeAfterResetNs = 200 * kNsPerMs;
// A cycle the collector never resets (it gave the strobe up unanswered) still ends.
constexpr int64_t kLatestPeriodNs = 120'000 * kNsPerMs;
constexpr int kPlanCycles = 20;
constexpr int kFaultyCycle = 16;  // mould 1 with flows 30 % high
constexpr std::size_t kRecordBytes = 559;
constexpr std::size_t kAlarmSetAt = 419, kAlarmSetBytes = 8;
// The DOS date moves on a day after this many cycles, in the idle time before a strobe.
constexpr int kCyclesPerDay = 20;
// The operator looks up a second after the collector began to wait for a key.
constexpr int64_t kOperatorReactionNs = 1000 * kNsPerMs;
// The collector's quit keys; the run is given up when it has not ended this long after them.
constexpr uint16_t kQuitKeys[] = {0x2D78 /* x */, 0x1071 /* q */, 0x1C0D /* Enter */};
constexpr int64_t kQuitAgainNs = 30'000 * kNsPerMs;
constexpr int64_t kQuitGraceNs = 600'000 * kNsPerMs;
constexpr uint16_t kEscKey = 0x011B;
// The setup menu asks, now and then, whether the fan's filter has been cleaned: the operator
// cleans it and says so.
constexpr std::string_view kFilterQuestion = "Press \"Y\" when the filter has been cleaned";
constexpr uint16_t kYesKey = 0x1559;
// The storing step's status texts from its day-log append on: the append, and the print
// of the saved screens that follows it in every cycle that appended (print mode "After
// closing MK"). The append's text is short-lived; the print's lasts for the whole print.
constexpr std::string_view kAppendTexts[] = {"Storing display in datalogger", "Printer "};

std::string ScreenRow(const platform::Screen& screen, int row) {
  std::string text;
  for (int c = 1; c <= platform::kScreenColumns; ++c)
    text += static_cast<char>(screen.CharAt(row, c));
  return text;
}

// The operator at the collector: answers every wait for a key with Esc (the filter question
// with Y), counting the system-error boxes by their number; and types the quit keys when the
// production is done.
class Operator : public platform::HeadlessBackend {
 public:
  Operator(platform::Pc& thePc, SoakFigures& figures)
      : HeadlessBackend(thePc), pc_(thePc), f_(figures) {}

  // The quit keys come a second later, while the collector looks for a key.
  void Quit() { quitAt_ = pc_.clock.Now() + kOperatorReactionNs; }

  // Typed again every half minute, in case a box or a menu took them.
  void PollKeys() override {
    const int64_t now = pc_.clock.Now();
    if (quitAt_ < 0 || now < quitAt_) return;
    if (now >= quitTypedAt_ + kQuitAgainNs) {
      quitTypedAt_ = now;
      for (uint16_t k : kQuitKeys) pc_.keyboard->Push(k);
    }
    if (now - quitAt_ > kQuitGraceNs) throw platform::KeyScriptExhausted();
  }

  // A read waits for a key: this comes before every 1 ms step of the wait; a poll that has
  // found no key for long (the key idle limit) comes alone, and is no wait to answer.
  void KeyStarved() override {
    const int64_t now = pc_.clock.Now();
    if (waitSince_ < 0 || now - lastStarved_ > 5 * kNsPerMs) waitSince_ = now;
    lastStarved_ = now;
    if (now - waitSince_ < kOperatorReactionNs) return;
    Answer();
    waitSince_ = -1;
  }

 private:
  void Answer() {
    const platform::Screen& screen = *pc_.screen;
    static constexpr std::string_view kBox = "SystemError No. ";
    bool box = false;
    for (int row = 11; row <= 14 && !box; ++row) {
      const std::string text = ScreenRow(screen, row);
      const std::size_t at = text.find(kBox);
      if (at == std::string::npos) continue;
      box = true;
      ++f_.systemErrors[std::atoi(text.c_str() + at + kBox.size())];
    }
    uint16_t answer = kEscKey;
    if (!box) {
      const std::string text = platform::ScreenText(screen);
      if (f_.otherWaits++ == 0) f_.firstOtherWait = text;
      if (text.find(kFilterQuestion) != std::string::npos) answer = kYesKey;
    }
    pc_.keyboard->Push(answer);
  }

  platform::Pc& pc_;
  SoakFigures& f_;
  int64_t waitSince_ = -1;
  int64_t lastStarved_ = -1;
  int64_t quitAt_ = -1;
  int64_t quitTypedAt_ = -kQuitAgainNs;
};

std::string DayFileName(uint16_t year, uint16_t month, uint16_t day) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u%02u%02u.LO5", year, month, day);
  return name;
}

// The day files are read as the date leaves them behind, before the 60-file or free-space
// rule can erase them.
class DayLogReader {
 public:
  explicit DayLogReader(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Every day file not read yet except the one of the given name.
  void ReadClosed(const std::string& open) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".LO5" || name == open || read_.count(name)) continue;
      read_.insert(name);
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), {}};
      for (std::size_t at = 0; at + kRecordBytes <= bytes.size(); at += kRecordBytes) {
        ++records_;
        const char* alarms = bytes.data() + at + kAlarmSetAt;
        if (std::any_of(alarms, alarms + kAlarmSetBytes, [](char b) { return b != 0; })) ++faulty_;
      }
    }
  }
  int64_t Records() const { return records_; }
  int64_t Faulty() const { return faulty_; }
  int Files() const { return static_cast<int>(read_.size()); }

 private:
  std::filesystem::path folder_;
  std::set<std::string> read_;
  int64_t records_ = 0;
  int64_t faulty_ = 0;
};

// The next day of the DOS clock; the day files of the days before are read, and the
// printer's file and the PLC's line record start again.
void MoveDateOn(DayLogReader& reader, platform::Pc& pc, sim::Plant& plant) {
  uint16_t year, month, day, dayOfWeek;
  platform::dos::GetDate(year, month, day, dayOfWeek);
  using namespace std::chrono;
  const year_month_day next{sys_days{std::chrono::year{year} / month / day} + days{1}};
  const auto y = static_cast<uint16_t>(static_cast<int>(next.year()));
  const auto m = static_cast<uint16_t>(static_cast<unsigned>(next.month()));
  const auto d = static_cast<uint16_t>(static_cast<unsigned>(next.day()));
  platform::dos::SetDate(y, m, d);
  reader.ReadClosed(DayFileName(y, m, d));
  pc.printer->ClearPrinted();
  plant.plc.ClearLog();  // the PLC's record of the line, kept for tests
  std::error_code ec;
  if (!pc.printer->TargetPath().empty())
    std::filesystem::resize_file(pc.printer->TargetPath(), 0, ec);
}

// What the storing step appended for a cycle of n shots: a record a shot, and the total
// of a multi-shot cycle (the sample moulds make no separate parts).
int RecordsOfShots(int shots) {
  return shots + (shots > 1 ? 1 : 0);
}

// Watches the status line at the clock's sync steps: a cycle counts as stored when its
// storing step showed one of the texts of its append.
class StoringWatch {
 public:
  StoringWatch(platform::Pc& pc, sim::Plant& plant, SoakFigures& f)
      : pc_(pc), plant_(plant), f_(f) {
    listener_ = pc.clock.AddSyncListener([this] { Look(); });
  }
  // A new cycle: its shots are counted from here.
  void CycleBegins() {
    seen_ = false;
    openingsBefore_ = Openings();
  }

 private:
  int Openings() {
    return plant_.dosingMachine.Head(1).Openings() + plant_.dosingMachine.Head(2).Openings();
  }
  void Look() {
    const platform::Screen& screen = *pc_.screen;
    if (screen.changes == changes_) return;
    changes_ = screen.changes;
    if (seen_) return;
    const auto shown = [&screen](std::string_view text) {
      for (std::size_t i = 0; i < text.size(); ++i)
        if (screen.CharAt(25, static_cast<int>(i) + 1) != static_cast<uint8_t>(text[i]))
          return false;
      return true;
    };
    if (!std::any_of(std::begin(kAppendTexts), std::end(kAppendTexts), shown)) return;
    seen_ = true;
    ++f_.storedCycles;
    f_.stored += RecordsOfShots(Openings() - openingsBefore_);
  }

  platform::Pc& pc_;
  sim::Plant& plant_;
  SoakFigures& f_;
  platform::SyncListener listener_;
  uint64_t changes_ = 0;
  bool seen_ = true;
  int openingsBefore_ = 0;
};

std::vector<sim::CyclePlan> Production() {
  std::vector<sim::CyclePlan> plan;
  for (int i = 0; i < kPlanCycles; ++i) {
    sim::CyclePlan c;
    c.position = static_cast<uint16_t>(1 + i % 4);
    c.periodNs = kLatestPeriodNs;
    c.afterResetNs = kStrobeAfterResetNs;
    c.measuringInIdle = false;
    if (c.position == 3)
      c.shots = {sim::ShotPlan{.head = 2}};
    else if (c.position == 4)
      c.shots = {sim::ShotPlan{.head = 1}, sim::ShotPlan{.head = 2}};
    else
      c.shots = {sim::ShotPlan{.head = 1, .flowGain = i == kFaultyCycle ? 1.3 : 1.0}};
    plan.push_back(c);
  }
  return plan;
}

}  // namespace

bool IsPlcSystemError(int number) {
  static const std::set<int> kPlc = {2, 3, 4, 5, 8, 12, 13, 14, 15, 16, 17};
  return kPlc.count(number) > 0;
}

SoakFigures RunSoak(const SoakOptions& options, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  platform::PcOptions o;
  o.paced = false;
  o.display = platform::DisplayKind::Headless;
  o.workDir = folder.string();
  o.programPath = "C:\\TROVALD.EXE";
  o.settings["START"] = "2026-03-02 08:00:00";
  o.settings["SCREEN_DUMP"] = "";

  SoakFigures f;
  DayLogReader reader(folder / "LOG");
  const auto start = std::chrono::steady_clock::now();
  {
    platform::Pc pc(o);
    platform::InstallPc(&pc);
    auto owner = std::make_unique<Operator>(pc, f);
    Operator& oper = *owner;
    pc.ReplaceBackend(std::move(owner));
    apps::FillSampleWorkDir();
    // A long run keeps the preset counters from running down: a mould whose counter is 0
    // refuses its cycles at their start, and they store nothing.
    services::ReadPresetFile();
    for (uint16_t mould = 1; mould <= 4; ++mould)
      services::PresetCounters[mould] = services::kNoPresetLimit;
    services::WritePresetFile();
    {
      auto plant = sim::InstallPlant(pc);
      plant->dosingMachine.UseFlowSource(&plant->dacBoards);
      plant->plcLine.SetRate(options.plcFaultRate);
      StoringWatch watch(pc, *plant, f);
      plant->sequencer.onPrepare = [&](int started) {
        if (started == options.cycles) {
          plant->sequencer.Stop();
          oper.Quit();
          return;
        }
        if (started > 0 && started % kCyclesPerDay == 0) MoveDateOn(reader, pc, *plant);
        watch.CycleBegins();
      };
      plant->sequencer.Run(Production(), pc.clock.Now() + kFirstStrobeNs, true);
      try {
        cycle::MainBlock();
      } catch (const platform::ProgramHalt& h) {
        f.exitCode = h.code;
      } catch (const platform::KeyScriptExhausted&) {
        f.exitCode = -1;
        f.endScreen = platform::ScreenText(*pc.screen);
      }
      plant->sequencer.onPrepare = nullptr;
      f.cycles = plant->sequencer.CyclesStarted();
      f.shots = plant->dosingMachine.Head(1).Openings() + plant->dosingMachine.Head(2).Openings();
      const sim::LineFaults& line = plant->plcLine;
      f.lineBytes = line.ToPeer().bytes + line.ToPc().bytes;
      f.lineLost = line.ToPeer().lost + line.ToPc().lost;
      f.lineCorrupted = line.ToPeer().corrupted + line.ToPc().corrupted;
      f.pcSeconds = static_cast<double>(pc.clock.Now()) / 1e9;
    }
    const platform::dos::SaveFlushFigures flushes = platform::dos::SaveFlushes();
    f.saveFlushes = flushes.count;
    f.flushSeconds = static_cast<double>(flushes.hostNs) / 1e9;
    platform::InstallPc(nullptr);
  }
  f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  reader.ReadClosed("");
  f.found = reader.Records();
  f.faultyFound = reader.Faulty();
  f.dayFiles = reader.Files();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  f.peakKb = usage.ru_maxrss;
  return f;
}

}  // namespace soak
