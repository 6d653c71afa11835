// The history viewer's deviation scan over a plant's worth of day logs: 60 day files of
// 10,000 shots each (several moulds with their own set weights, known deviations, some shots
// with alarms or warnings), made once in a data folder and kept for later runs. With the
// criteria Alt+D sets, three times are reported:
//   Scan       F9 to the key loop, in-process on a paced PC, less the tones' durations from
//              the speaker log (the passes' tones and clicks are waits, not work);
//   PageCache  reading the same bytes twice from the page cache in large reads;
//   Numpy      a numpy structured-array reader computing the same statistics
//              (bench/viewer_scan_numpy.py, its own time from the first read).
// Both the scan and the numpy reader print their counts, averages, deviations and histogram;
// the summary says whether they agree to the shown decimals, and how the scan stands against
// its goals: within 3x of the page-cache read, at least 5x faster than the numpy reader.
//
//   build/bench/bench_viewer_scan          (data in $TMPDIR/viewer-scan-data, or the folder
//                                           of setting VIEWER_SCAN_DATA)
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cycle/shot_log_record.h"
#include "platform/backend/backend.h"
#include "platform/kit/datetime.h"
#include "platform/pascal/format.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "viewer/search_form.h"
#include "viewer/standard_distribution.h"

namespace {

namespace fs = std::filesystem;
using platform::Real6;

constexpr int kDays = 60, kShotsPerDay = 10000;
constexpr int kFormat = 1;  // written into the folder's stamp: a new layout makes new files

fs::path DataFolder() {
  const char* set = std::getenv("VIEWER_SCAN_DATA");
  return set && *set ? fs::path(set) : fs::temp_directory_path() / "viewer-scan-data";
}

std::string StampText() {
  return "days " + std::to_string(kDays) + " shots " + std::to_string(kShotsPerDay) + " format " +
         std::to_string(kFormat) + "\n";
}

// A small generator of our own, so that every run writes the same files.
struct Random {
  uint64_t state;
  uint64_t Next() {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  double Uniform() { return double(Next() >> 11) / double(1ull << 53); }
};

// The moulds of the plant: number, name, set weight (kg) and where their shots lie.
struct Mould {
  uint16_t number;
  const char* name;
  double setWeight, meanColumn, spread;
};
const Mould kMoulds[] = {{12, "DOOR PANEL L", 2.35, 322, 40},
                         {13, "DOOR PANEL R", 2.35, 318, 40},
                         {140, "SEAT BACK", 4.8, 300, 70},
                         {141, "SEAT CUSHION", 5.6, 345, 55},
                         {777, "ARMREST", 0.85, 330, 90}};

// One day file: the shots of the day every few seconds from 06:00, the moulds in runs of 200.
// A shot's deviation is chosen as a column of the 10 % plot plus a fraction of at most 0.3,
// so that no column lies near a half and every reader puts it in the same one; one shot in
// 200 lies beyond an edge of the plot.
void WriteDay(const fs::path& file, uint16_t day, Random& random) {
  std::vector<cycle::ShotLogRecord> records(kShotsPerDay);
  for (int i = 0; i < kShotsPerDay; ++i) {
    const Mould& m = kMoulds[(i / 200 + day) % std::size(kMoulds)];
    cycle::ShotLogRecord& r = records[static_cast<std::size_t>(i)];
    r = cycle::ShotLogRecord{};
    r.RecordDate = day;
    r.RecordTime = 6 * 3600 + i * 6;
    r.MouldNumber = m.number;
    r.MouldName = m.name;
    r.MouldShotCounter = i + 1;
    double column =
        m.meanColumn + m.spread * (random.Uniform() + random.Uniform() + random.Uniform() - 1.5);
    if (i % 200 == 199) column = i % 400 == 199 ? 700 : -60;
    column = std::round(column) + 0.6 * (random.Uniform() - 0.5);
    const double deviation = (column - 319.5) / 319.5 * 10.0;
    r.Set.ShotWeight = Real6(m.setWeight);
    r.Actual.ShotWeight = Real6(m.setWeight * (1 + deviation / 100));
    r.Set.ShotTime = Real6(m.setWeight / 0.4);
    r.Actual.ShotTime = Real6(m.setWeight / 0.4 * (1 + deviation / 150));
    for (int k = 1; k <= 2; ++k) {
      r.Set.Flow[k] = Real6(200.0 * k);
      r.Actual.Flow[k] = Real6(200.0 * k * (1 + deviation / 120));
      r.Set.Percentage[k] = r.Actual.Percentage[k] = Real6(k == 1 ? 62.5 : 37.5);
      r.Set.Pressure[k] = 150;
      r.Actual.Pressure[k] = int16_t(150 + int(random.Next() % 9) - 4);
      r.Set.Temperature[k] = Real6(25.0);
      r.Actual.Temperature[k] = Real6(24.0 + random.Uniform() * 2);
    }
    if (random.Next() % 97 == 0) r.AlarmSet[int(random.Next() % 8)] = uint8_t(1u << (i % 8));
    if (random.Next() % 53 == 0) r.LoggedWarningSet = 1u << (random.Next() % 20);
    r.StatusByte = 0x41;
  }
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(records.data()),
            std::streamsize(records.size() * sizeof(cycle::ShotLogRecord)));
}

std::vector<fs::path> DayFiles() {
  std::vector<fs::path> files;
  for (const auto& e : fs::directory_iterator(DataFolder() / "LOG")) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

// The day files of January and February 2000, written unless the folder has them already.
void MakeData() {
  const fs::path folder = DataFolder(), stamp = folder / "made";
  std::ifstream in(stamp);
  std::stringstream had;
  had << in.rdbuf();
  if (had.str() == StampText()) return;
  std::cerr << "writing " << kDays << " day files of " << kShotsPerDay << " shots into " << folder
            << " ...\n";
  fs::remove_all(folder / "LOG");
  fs::create_directories(folder / "LOG");
  Random random{20000101};
  const uint16_t first = platform::kit::DMYtoDate(1, 1, 2000);
  for (int d = 0; d < kDays; ++d) {
    int day = 0, month = 0, year = 0;
    platform::kit::DateToDMY(uint16_t(first + d), day, month, year);
    char name[16];
    std::snprintf(name, sizeof name, "%04d%02d%02d.LO5", year, month, day);
    WriteDay(folder / "LOG" / name, uint16_t(first + d), random);
  }
  std::ofstream(stamp) << StampText();
}

// The figures both readers print: "total ...", "shown ..." and "columns ...".
struct Figures {
  std::string total, shown, columns;
};
Figures scanFigures, numpyFigures;
double scanSeconds = 0, pageCacheSeconds = 0, numpySeconds = 0;

std::string FigureLine(const char* label, int32_t count, const Real6& average, const Real6& sd) {
  auto text = [](const Real6& r) {
    std::string s = platform::RealStr(r, 0, 3);
    return s.substr(s.find_first_not_of(' '));
  };
  return std::string(label) + " count " + std::to_string(count) + " average " + text(average) +
         " sd " + text(sd);
}

void Scan(benchmark::State& state) {
  MakeData();
  for (auto _ : state) {
    platform::PcOptions options;
    options.paced = true;
    options.workDir = DataFolder().string();
    options.settings = {
        {"SCREEN_DUMP", ""}, {"GRAPH_DUMP", ""}, {"GRAPH_WINDOW", "0"}, {"KEYS", ""}};
    platform::Pc pc(options);
    platform::InstallPc(&pc);
    viewer::ResetCriteria();  // as Alt+D sets them
    const auto start = std::chrono::steady_clock::now();
    try {
      viewer::RunStandardDistribution();
    } catch (const platform::KeyScriptExhausted&) {
      // the key loop waits for a key: the scan is over
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double tones = 0;
    for (const platform::Tone& t : pc.speaker->Tones()) tones += double(t.durationNs) * 1e-9;
    scanSeconds = wall - tones;
    state.SetIterationTime(scanSeconds);
    state.counters["tones_s"] = tones;
    const viewer::DeviationStatsRecord& s = viewer::DeviationStats;
    scanFigures.total = FigureLine("total", s.TotalCount, s.TotalAverage, s.TotalSD);
    scanFigures.shown = FigureLine("shown", s.ShownCount, s.ShownAverage, s.ShownSD);
    scanFigures.columns = "columns";
    for (int c = 0; c <= 639; ++c)
      scanFigures.columns += " " + std::to_string(viewer::HistogramCounts[c]);
    platform::InstallPc(nullptr);
  }
}
BENCHMARK(Scan)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void PageCache(benchmark::State& state) {
  MakeData();
  std::vector<char> buffer(1 << 20);
  const std::vector<fs::path> files = DayFiles();
  auto readAll = [&] {
    uint64_t bytes = 0;
    for (const fs::path& f : files) {
      int fd = open(f.c_str(), O_RDONLY);
      if (fd < 0) continue;
      for (ssize_t n; (n = read(fd, buffer.data(), buffer.size())) > 0;) bytes += uint64_t(n);
      close(fd);
    }
    return bytes;
  };
  readAll();  // into the page cache
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    uint64_t bytes = readAll() + readAll();
    pageCacheSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(pageCacheSeconds);
    state.counters["MB"] = double(bytes) / 1e6;
  }
}
BENCHMARK(PageCache)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void Numpy(benchmark::State& state) {
  MakeData();
  for (auto _ : state) {
    const std::string command =
        std::string("/usr/bin/python3 ") + VIEWER_SCAN_NUMPY + " '" + DataFolder().string() + "'";
    FILE* p = popen(command.c_str(), "r");
    if (!p) {
      state.SkipWithError("python3 cannot be started");
      return;
    }
    std::string out;
    char chunk[4096];
    for (std::size_t n; (n = fread(chunk, 1, sizeof chunk, p)) > 0;) out.append(chunk, n);
    if (pclose(p) != 0) {
      state.SkipWithError("the numpy reader failed");
      return;
    }
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
      if (line.rfind("total ", 0) == 0) numpyFigures.total = line;
      if (line.rfind("shown ", 0) == 0) numpyFigures.shown = line;
      if (line.rfind("columns ", 0) == 0) numpyFigures.columns = line;
      if (line.rfind("seconds ", 0) == 0) numpySeconds = std::stod(line.substr(8));
    }
    state.SetIterationTime(numpySeconds);
  }
}
BENCHMARK(Numpy)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void Summary() {
  std::cout << "\nscan:  " << scanFigures.total << "\n       " << scanFigures.shown << "\n";
  std::cout << "numpy: " << numpyFigures.total << "\n       " << numpyFigures.shown << "\n";
  const bool agree = scanFigures.total == numpyFigures.total &&
                     scanFigures.shown == numpyFigures.shown &&
                     scanFigures.columns == numpyFigures.columns;
  std::cout << "histogram: "
            << (scanFigures.columns == numpyFigures.columns ? "all 640 columns agree"
                                                            : "the columns differ")
            << "\nfigures " << (agree ? "agree" : "DIFFER") << " to the shown decimals\n";
  if (scanSeconds <= 0 || pageCacheSeconds <= 0 || numpySeconds <= 0) return;
  const double toCache = scanSeconds / pageCacheSeconds, fromNumpy = numpySeconds / scanSeconds;
  std::printf("scan %.3f s, page cache %.3f s, numpy %.3f s\n", scanSeconds, pageCacheSeconds,
              numpySeconds);
  std::printf("scan / page cache = %.2f (goal at most 3): %s\n", toCache,
              toCache <= 3 ? "met" : "missed");
  std::printf("numpy / scan = %.2f (goal at least 5): %s\n", fromNumpy,
              fromNumpy >= 5 ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Summary();
  return 0;
}
