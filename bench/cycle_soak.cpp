#include "bench/cycle_soak.h"

#include <sys/resource.h>

#include <chrono>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/preset_counters.h"
#include "sim/plant.h"

namespace soak {

namespace {

constexpr int64_t kNsPerMs = 1'000'000;
constexpr int64_t kFirstStrobeNs = 10'000 * kNsPerMs;
// Each cycle samples its control log on for about half a minute after the last shot.
constexpr int64_t kPeriodNs = 45'000 * kNsPerMs;
constexpr int kPlanCycles = 20;
constexpr int kFaultyCycle = 16;  // mould 1 with flows 30 % high
constexpr std::uintmax_t kRecordBytes = 559;
// The DOS date moves on a day after this many cycles, in the idle time before a strobe.
constexpr int kCyclesPerDay = 20;
constexpr int64_t kDateMoveBeforeStrobeNs = 3000 * kNsPerMs;

std::string DayFileName(uint16_t year, uint16_t month, uint16_t day) {
  char name[16];
  std::snprintf(name, sizeof name, "%04u%02u%02u.LO5", year, month, day);
  return name;
}

// The day files are counted as the date leaves them behind, before the 60-file or
// free-space rule can erase them.
class DayLogCounter {
 public:
  explicit DayLogCounter(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // Every day file not counted yet except the one of the given name.
  void CountClosed(const std::string& open) {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(folder_, ec)) {
      const std::string name = entry.path().filename().string();
      if (entry.path().extension() != ".LO5" || name == open || counted_.count(name)) continue;
      counted_.insert(name);
      records_ += static_cast<int64_t>(entry.file_size() / kRecordBytes);
    }
  }
  int64_t Records() const { return records_; }
  int Files() const { return static_cast<int>(counted_.size()); }

 private:
  std::filesystem::path folder_;
  std::set<std::string> counted_;
  int64_t records_ = 0;
};

// The next day of the DOS clock; the day files of the days before are counted, and the
// printer's file and the PLC's line record start again.
void MoveDateOn(DayLogCounter& counter, platform::Pc& pc, sim::Plant& plant) {
  uint16_t year, month, day, dayOfWeek;
  platform::dos::GetDate(year, month, day, dayOfWeek);
  using namespace std::chrono;
  const year_month_day next{sys_days{std::chrono::year{year} / month / day} + days{1}};
  const auto y = static_cast<uint16_t>(static_cast<int>(next.year()));
  const auto m = static_cast<uint16_t>(static_cast<unsigned>(next.month()));
  const auto d = static_cast<uint16_t>(static_cast<unsigned>(next.day()));
  platform::dos::SetDate(y, m, d);
  counter.CountClosed(DayFileName(y, m, d));
  pc.printer->ClearPrinted();
  plant.plc.ClearLog();  // the PLC's record of the line, kept for tests
  std::error_code ec;
  if (!pc.printer->TargetPath().empty())
    std::filesystem::resize_file(pc.printer->TargetPath(), 0, ec);
}

// Records a cycle of the plan leaves: one a shot, and the total of the two-shot mould.
int RecordsOf(int planIndex) {
  return planIndex % 4 == 3 ? 3 : 1;
}

std::vector<sim::CyclePlan> Production() {
  std::vector<sim::CyclePlan> plan;
  for (int i = 0; i < kPlanCycles; ++i) {
    sim::CyclePlan c;
    c.position = static_cast<uint16_t>(1 + i % 4);
    c.periodNs = kPeriodNs;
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

SoakFigures RunSoak(int cycles, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  platform::PcOptions o;
  o.paced = false;
  o.display = platform::DisplayKind::Headless;
  o.workDir = folder.string();
  o.programPath = "C:\\TROVALD.EXE";
  o.settings["START"] = "2026-03-02 08:00:00";
  o.settings["SCREEN_DUMP"] = "";
  // The quit keys come in the idle time of the last cycle.
  const int64_t quitMs = (kFirstStrobeNs + cycles * kPeriodNs) / kNsPerMs - 2000;
  // (whole seconds: a long run's mark in milliseconds would not fit the script's number)
  o.settings["KEYS"] = "+" + std::to_string(quitMs / 1000) + "s x q Enter";

  SoakFigures f;
  DayLogCounter counter(folder / "LOG");
  const auto start = std::chrono::steady_clock::now();
  {
    platform::Pc pc(o);
    platform::InstallPc(&pc);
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
      const int64_t first = pc.clock.Now() + kFirstStrobeNs;
      plant->sequencer.Run(Production(), first, true);
      for (int k = kCyclesPerDay; k < cycles; k += kCyclesPerDay)
        plant->dosingMachine.At(
            first + k * kPeriodNs - kDateMoveBeforeStrobeNs,
            [&counter, &pc, &plant = *plant] { MoveDateOn(counter, pc, plant); });
      try {
        cycle::MainBlock();
      } catch (const platform::ProgramHalt& h) {
        f.exitCode = h.code;
      } catch (const platform::KeyScriptExhausted&) {
        f.exitCode = -1;
      }
      f.cycles = plant->sequencer.CyclesStarted();
      f.shots = plant->dosingMachine.Head(1).Openings() + plant->dosingMachine.Head(2).Openings();
      f.pcSeconds = static_cast<double>(pc.clock.Now()) / 1e9;
    }
    platform::InstallPc(nullptr);
  }
  f.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  for (int i = 0; i < f.cycles; ++i) f.expected += RecordsOf(i % kPlanCycles);
  counter.CountClosed("");
  f.found = counter.Records();
  f.dayFiles = counter.Files();
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  f.peakKb = usage.ru_maxrss;
  return f;
}

}  // namespace soak
