#include "viewer/standard_distribution.h"

#include <array>
#include <cmath>
#include <string>

#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"
#include "viewer/day_files.h"
#include "viewer/search_form.h"

namespace viewer {

using platform::Real6;
namespace g = platform::graph;
using services::VariantText;

namespace {
struct DistributionState {
  DeviationStatsRecord stats{};
  HistogramCountsType counts{};
  bool stopped = false;
};
platform::Global<DistributionState> run;

const VariantText kHeader = {"[ Flow Log ]", "[His caudal]"};
const VariantText kDateLabel = {"Date", "dia "};
const VariantText kShownAverageLabel = {"Average deviation(shown)", "Porcentaje desviacion M."};
const VariantText kTotalAverageLabel = {"Average deviation(total)", "Porcentaje desvia(total)"};
const VariantText kColumnAverageLabel = {"Average deviation column", "Porcentaje desvia column"};
const VariantText kShownSdLabel = {"Std.dev.(shown)", "Des.Std.(Mostr)"};
const VariantText kTotalSdLabel = {"Std.dev.(total)", "Des.Std.(total)"};
const VariantText kColumnSdLabel = {"Std.dev.column ", "Des.Std.column "};
const VariantText kBadDeviation = {"Set a deviation of 0.001 to 5000  Press ESC",
                                   "Desviacion de 0.001 a 5000 Pulse ESC"};
const VariantText kBadComponent = {"Choose a component  Press ESC",
                                   "Elija un componente  Pulse ESC"};

constexpr uint16_t kEscKey = platform::kit::kKeyEsc;
constexpr uint8_t kPrintScan = 0x19, kLinesScan = 0x26, kFirstDigitScan = 0x02,
                  kLastDigitScan = 0x0A;
constexpr int kColumns = 640;
constexpr int kLegendRows = 50;
constexpr uint16_t kDashDotPattern = 0xC3;
constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kRed = 4, kLightGreen = 10, kLightCyan = 11,
              kLightRed = 12, kYellow = 14, kWhite = 15;
const Real6 kSmallest = 0.01;
const Real6 kNoDataBelow = 0.0001;

int MaxX() {
  return g::GetMaxX();
}
int MaxY() {
  return g::GetMaxY();
}
int Base() {
  return MaxY() - kLegendRows;
}
int BarTop(int32_t count) {
  return Base() - platform::Trunc(Real6(count) * DeviationStats.YFactor);
}

void YellowBox(int x1, int y1, int x2, int y2) {
  g::SetFillStyle(g::kSolidFill, kYellow);
  g::Bar(x1, y1, x2, y2);
  g::SetColor(kBlue);
  g::SetTextJustify(g::kLeftText, g::kTopText);
}

// An average or a standard deviation in its box: 3 decimals.
std::string StatText(const Real6& value) {
  return platform::RealStr(value, 6, 3);
}

// The real arithmetic of the passes must stay inside the Real range: a record whose values
// would leave it is skipped rather than ending the program.
const double kLargestReal = Real6::Max().ToDouble();
inline bool FitsReal(double value) {
  return std::fabs(value) <= kLargestReal;
}

[[gnu::always_inline]] inline Real6 Floor001(const Real6& value) {
  return value < kSmallest ? kSmallest : value;
}

// Inline: a Real handed back from a call is stored byte by byte, and reading it stalls.
[[gnu::always_inline]] inline Real6 ValueOf(const cycle::ValueBlock& block) {
  int component = SearchCriteria.Component;
  if (component == 0) return Floor001(block.ShotWeight);
  if (component == 1) return Floor001(block.ShotTime);
  int k = (component - 2) / 4 + 1;
  switch ((component - 2) % 4) {
    case 0:
      return Floor001(block.Flow[k]);
    case 1:
      return Floor001(Real6(static_cast<int16_t>(block.Pressure[k])));
    case 2:
      return Floor001(block.Temperature[k]);
    default:
      return Floor001(block.Percentage[k]);
  }
}

void FrameThePlot() {
  const int maxX = MaxX(), maxY = MaxY();
  g::SetLineStyle(g::kSolidLn, 0, g::kNormWidth);
  g::SetFillStyle(g::kSolidFill, kBlack);
  g::Bar(1, 1, maxX - 1, maxY - 51);
  g::SetColor(kLightCyan);
  g::Rectangle(0, 0, maxX, maxY);
  g::Rectangle(0, Base(), maxX, maxY);
  g::SetLineStyle(g::kDottedLn, 0, g::kNormWidth);
  for (int x : {maxX / 2, maxX / 4, 3 * (maxX / 4)}) g::Line(x, 0, x, Base());
  g::SetColor(kWhite);
  g::SetLineStyle(g::kSolidLn, 0, g::kNormWidth);
}

void DrawLegend() {
  const int maxX = MaxX(), maxY = MaxY();
  g::SetFillStyle(g::kSolidFill, kBlack);
  g::Bar(0, 0, maxX, maxY);
  g::SetColor(kWhite);
  g::SetTextJustify(g::kLeftText, g::kTopText);
  g::OutTextXY(5, maxY - 38, kDateLabel());
  g::OutTextXY(5, maxY - 25, "Y-Factor");
  g::OutTextXY(5, maxY - 12, "Component");
  g::OutTextXY(180, maxY - 38, kShownAverageLabel());
  g::OutTextXY(180, maxY - 25, kTotalAverageLabel());
  g::OutTextXY(180, maxY - 12, kColumnAverageLabel());
  g::OutTextXY(450, maxY - 38, kShownSdLabel());
  g::OutTextXY(450, maxY - 25, kTotalSdLabel());
  g::OutTextXY(450, maxY - 12, kColumnSdLabel());
  g::SetLineStyle(g::kDashedLn, 0, g::kNormWidth);
  g::SetColor(kLightRed);
  g::Line(373, maxY - 9, 440, maxY - 9);
  g::SetLineStyle(g::kUserBitLn, kDashDotPattern, g::kNormWidth);
  g::SetColor(kLightGreen);
  g::Line(575, maxY - 9, 637, maxY - 9);
  YellowBox(84, maxY - 13, 175, maxY - 3);
  g::OutTextXY(88, maxY - 12, std::string(ComponentName(SearchCriteria.Component).substr(0, 11)));
  // The axis: 0 in the middle, half the range at the quarters, the range at the edges.
  auto scale = [](const Real6& value) { return platform::RealStr(value, 4, 2).substr(0, 5); };
  const Real6 s1 = DeviationStats.PlotRange, s2 = s1 / Real6(2);
  g::SetColor(kWhite);
  const int y = maxY - 48;
  g::SetTextJustify(g::kCenterText, g::kTopText);
  g::OutTextXY(maxX / 2, y, "0");
  g::OutTextXY(maxX / 4, y, "-" + scale(s2));
  g::OutTextXY(3 * (maxX / 4), y, scale(s2));
  g::SetTextJustify(g::kLeftText, g::kTopText);
  g::OutTextXY(3, y, "-" + scale(s1));
  g::SetTextJustify(g::kRightText, g::kTopText);
  g::OutTextXY(maxX - 3, y, scale(s1));
}

void ShowDate(const DayFileName& name) {
  std::string n = name.str();
  YellowBox(84, MaxY() - 38, 175, MaxY() - 30);
  g::OutTextXY(88, MaxY() - 37, n.substr(6, 2) + "/" + n.substr(4, 2) + "-" + n.substr(0, 4));
}

// A waiting key is read; Esc stops the run after the current record.
void TestForEsc() {
  if (platform::kit::KeyPressed() && platform::kit::ReadKeyWord() == kEscKey) run->stopped = true;
}

void UnreadableRecordTone() {
  services::Beep(3000, 200);
}

// What a pass needs of the run's scale, worked out once: h = MaxX / 2 as a real, and the
// exact values the range checks use; the screen's size; the bar tops drawn so far.
struct PassScale {
  Real6 h;
  double hValue, plotRange, totalAverage, shownAverage;
  int maxX, base;
  Real6 baseValue;
  // A column's bar top for its count, known while YFactor stays (valid[c] == epoch).
  std::array<int32_t, kColumns> top{};
  std::array<uint32_t, kColumns> valid{};
  uint32_t epoch = 1;
};

void ScaleOfThePass(PassScale& k) {
  const DeviationStatsRecord& s = DeviationStats;
  k.h = Real6(MaxX()) / Real6(2);
  k.hValue = k.h.ToDouble();
  k.plotRange = s.PlotRange.ToDouble();
  k.totalAverage = s.TotalAverage.ToDouble();
  k.shownAverage = s.ShownAverage.ToDouble();
  k.maxX = MaxX();
  k.base = Base();
  k.baseValue = Real6(k.base);
}

// The averages of pass 1 as its sums and counts give them: worked out where they are shown
// and when the pass ends, the same values as after every record.
void UpdateAverages() {
  DeviationStatsRecord& s = DeviationStats;
  if (s.TotalCount > 0) s.TotalAverage = s.TotalSum / Real6(s.TotalCount);
  if (s.ShownCount > 0) s.ShownAverage = s.ShownSum / Real6(s.ShownCount);
}

// The column of a deviation: Round(dev / PlotRange * h + h). The same sum in doubles (col)
// lies within a millionth of the Real's (each of its three operations is off by at most
// 2^-40 of its value); away from a half that decides the rounding, else the Real sum does.
int32_t ColumnOf(const Real6& dev, double col, const PassScale& k) {
  const double margin = 1e-6 * (1 + std::fabs(col));
  if (std::fabs(col) < 1e9) {
    auto below = static_cast<int64_t>(col);  // towards zero
    if (static_cast<double>(below) > col) --below;
    const double fraction = col - static_cast<double>(below);
    if (std::fabs(fraction - 0.5) > margin)
      return static_cast<int32_t>(fraction < 0.5 ? below : below + 1);
  }
  return platform::Round(dev / DeviationStats.PlotRange * k.h + k.h);
}

// One counted record of a pass: false when its values leave the Real range (skipped).
bool CountRecord(int pass, int32_t& passCounter, PassScale& k) {
  DeviationStatsRecord& s = DeviationStats;
  const Real6 act = ValueOf(RunRecord.Actual), ref = ValueOf(RunRecord.Set);
  const double a = act.ToDouble(), r = ref.ToDouble();
  if (!FitsReal((a - r) / r * 100.0)) return false;
  const Real6 dev = (act - ref) / ref * Real6(100);
  const double d = dev.ToDouble();
  const double colShadow = d / k.plotRange * k.hValue + k.hValue;
  int32_t col;
  if (colShadow >= 2147483647.0)
    col = INT32_MAX;  // off the plot: counted in the totals only
  else if (colShadow <= -2147483648.0)
    col = INT32_MIN;
  else
    col = ColumnOf(dev, colShadow, k);
  const bool shown = col >= 1 && col <= k.maxX;
  if (pass == 1) {
    if (!FitsReal(s.TotalSum.ToDouble() + d) || (shown && !FitsReal(s.ShownSum.ToDouble() + d)))
      return false;
    s.TotalSum += dev;
    s.TotalCount += 1;
    if (shown) {
      s.ShownSum += dev;
      s.ShownCount += 1;
      const auto c = static_cast<std::size_t>(++HistogramCounts[col]);
      Real6 height = Real6(static_cast<int32_t>(c)) * s.YFactor;
      if (height >= k.baseValue) {
        ShrinkYFactor();
        RedrawHistogram();
        ++k.epoch;
        height = Real6(static_cast<int32_t>(c)) * s.YFactor;
      }
      const auto at = static_cast<std::size_t>(col);
      const int32_t below =
          k.valid[at] == k.epoch ? k.top[at] : BarTop(static_cast<int32_t>(c) - 1);
      k.top[at] = k.base - platform::Trunc(height);
      k.valid[at] = k.epoch;
      g::SetColor(kWhite);
      g::Line(col, k.top[at], col, below);
    }
    if (s.TotalCount % 50 == 0) {
      UpdateAverages();
      ShowAverages();
    }
  } else {
    const double totalDiff = d - k.totalAverage, shownDiff = d - k.shownAverage;
    if (!FitsReal(totalDiff * totalDiff) ||
        !FitsReal(s.TotalSquareSum.ToDouble() + totalDiff * totalDiff) ||
        (shown && (!FitsReal(shownDiff * shownDiff) ||
                   !FitsReal(s.ShownSquareSum.ToDouble() + shownDiff * shownDiff))))
      return false;
    passCounter += 1;
    s.TotalSquareSum += platform::Sqr(dev - s.TotalAverage);
    if (shown) s.ShownSquareSum += platform::Sqr(dev - s.ShownAverage);
    if (passCounter % 50 == 0) ShowStdDevs();
  }
  return true;
}

// One pass over the selected day files; false when Esc stopped it.
bool RunPass(int pass) {
  namespace dos = platform::dos;
  int32_t passCounter = 0;
  PassScale scale;
  ScaleOfThePass(scale);
  // However the pass ends, its averages are those of the records it counted.
  struct AveragesAtTheEnd {
    bool on;
    ~AveragesAtTheEnd() {
      if (on) UpdateAverages();
    }
  } averages{pass == 1};
  for (uint16_t i = 1; i <= DayFileCount && !run->stopped; ++i) {
    FileIndex = i;
    TestForEsc();
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, "LOG\\" + DayFileNames[i].str());
    dos::Reset(f, sizeof(cycle::ShotLogRecord));
    if (dos::IOResult() != 0) {
      UnreadableRecordTone();  // a day file that cannot be opened is skipped
      continue;
    }
    ShowDate(DayFileNames[i]);
    // The record about to be read: nothing but the reads and the Seek below moves the file.
    int32_t place = 0;
    for (;;) {
      if (run->stopped) break;
      bool atEnd = dos::Eof(f);
      if (dos::IOResult() != 0 || atEnd) break;
      TestForEsc();
      uint32_t got = 0;
      dos::BlockRead(f, &RunRecord, 1, &got);
      place += 1;
      if (dos::IOResult() != 0 || got != 1) {
        // Skipped: the pass goes on behind it, or ends the file when it cannot get there.
        UnreadableRecordTone();
        dos::Seek(f, place);
        if (dos::IOResult() != 0) break;
        continue;
      }
      if (!RecordMatches()) continue;
      TestForEsc();
      if (!CountRecord(pass, passCounter, scale)) UnreadableRecordTone();
    }
    dos::Close(f);
    dos::IOResult();
  }
  return !run->stopped;
}

void StartGraphics() {
  if (g::RegisterBgiDriver(g::LinkedDriver::EgaVga) < 0) {
    platform::kit::WriteLn("EGA/VGA: " + g::GraphErrorMsg(g::GraphResult()));
    platform::Halt(1);
  }
  int driver = g::kDetect, mode = 0;
  g::InitGraph(driver, mode, "");
  int result = g::GraphResult();
  if (result != g::kGraphOk) {
    platform::kit::WriteLn("Graphics error:" + g::GraphErrorMsg(result));
    platform::Halt(1);
  }
}

void KeyLoop() {
  for (;;) {
    DrawMeanLines();
    ShowReadyKeys();
    uint16_t key = platform::kit::ReadKeyWord();
    if (key == kEscKey) return;
    uint8_t scan = static_cast<uint8_t>(key >> 8);
    if (scan == kPrintScan) {
      PrintGraph();
    } else if (scan == kLinesScan) {
      RedrawHistogram();
      DrawMeanLines();
    } else if (scan >= kFirstDigitScan && scan <= kLastDigitScan) {
      DrawSmoothedCurve(static_cast<uint8_t>(scan - kFirstDigitScan));
    }
  }
}

void Strip(std::string& bytes, int x, int margin) {
  bytes.assign("\x1B\x4C\xC0\x03", 4);
  bytes.append(static_cast<std::size_t>(margin), '\0');
  for (int y = MaxY(); y >= 0; --y) {
    uint8_t b = 0;
    for (int i = 0; i <= 7; ++i)
      if (PixelSet(static_cast<int16_t>(x + i), static_cast<int16_t>(y))) b |= 0x80 >> i;
    bytes.append(2, static_cast<char>(b));
  }
  bytes.append(static_cast<std::size_t>(margin), '\0');
  bytes.append("\x1B\x41\x08\x1B\x32\r\n", 7);
}
}  // namespace

DeviationStatsRecord& DeviationStats = run->stats;
HistogramCountsType& HistogramCounts = run->counts;

Real6 ActualValue() {
  return ValueOf(RunRecord.Actual);
}

Real6 ReferenceValue() {
  return ValueOf(RunRecord.Set);
}

void ShowBusy() {
  const int maxX = MaxX();
  g::SetFillStyle(g::kSolidFill, kRed);
  g::Bar(maxX - 50, 3, maxX - 3, 15);
  g::Bar(5, 3, 87, 15);
  g::SetColor(kWhite);
  g::SetTextJustify(g::kLeftText, g::kTopText);
  g::OutTextXY(maxX - 48, 5, "Busy");
  g::OutTextXY(7, 5, "ESC = Exit");
}

void ShowReadyKeys() {
  const int maxX = MaxX();
  g::SetFillStyle(g::kSolidFill, kGreen);
  g::Bar(maxX - 50, 3, maxX - 3, 15);
  g::Bar(5, 3, 95, 44);
  g::SetColor(kBlack);
  g::SetTextJustify(g::kLeftText, g::kTopText);
  g::OutTextXY(maxX - 48, 5, "Ready");
  g::OutTextXY(7, 5, "ESC  = Exit");
  g::OutTextXY(7, 15, "P    = Prnt");
  g::OutTextXY(7, 25, "L    = Line");
  g::OutTextXY(7, 35, "1..9 = Midl");
}

void ShrinkYFactor() {
  Real6& f = DeviationStats.YFactor;
  f = f - f * Real6(20) / Real6(100);
  YellowBox(84, MaxY() - 26, 175, MaxY() - 17);
  g::OutTextXY(88, MaxY() - 25, platform::RealStr(f, 6, 4));
}

void RedrawHistogram() {
  FrameThePlot();
  for (int c = 0; c < kColumns; ++c)
    if (HistogramCounts[c] > 0) g::Line(c, Base(), c, BarTop(HistogramCounts[c]));
  services::Beep(1000, 5);
  ShowBusy();
}

void ShowAverages() {
  const DeviationStatsRecord& s = DeviationStats;
  auto text = [](const Real6& average) {
    return platform::Abs(average) < kNoDataBelow ? std::string("no data") : StatText(average);
  };
  YellowBox(373, MaxY() - 38, 440, MaxY() - 30);
  g::OutTextXY(378, MaxY() - 37, text(s.ShownAverage));
  YellowBox(373, MaxY() - 26, 440, MaxY() - 17);
  g::OutTextXY(378, MaxY() - 25, text(s.TotalAverage));
}

void ShowStdDevs() {
  DeviationStatsRecord& s = DeviationStats;
  if (s.TotalCount <= 0 || s.ShownCount <= 0) return;
  s.TotalSD = platform::Sqrt(Real6(1) / Real6(s.TotalCount) * s.TotalSquareSum);
  s.ShownSD = platform::Sqrt(Real6(1) / Real6(s.ShownCount) * s.ShownSquareSum);
  YellowBox(575, MaxY() - 38, 637, MaxY() - 30);
  g::OutTextXY(580, MaxY() - 37, StatText(s.ShownSD));
  YellowBox(575, MaxY() - 26, 637, MaxY() - 17);
  g::OutTextXY(580, MaxY() - 25, StatText(s.TotalSD));
}

namespace {
// The mean column: the shown average on the screen's integer half width.
int32_t MeanColumn() {
  const Real6 h = Real6(MaxX() / 2);
  return platform::Trunc(DeviationStats.ShownAverage / SearchCriteria.Deviation * h + h);
}
}  // namespace

void DrawMeanLines() {
  const int maxX = MaxX();
  const Real6 h = Real6(maxX / 2), d = SearchCriteria.Deviation;
  const int32_t xm = MeanColumn();
  if (xm > 0 && xm < maxX) {
    g::SetLineStyle(g::kDashedLn, 0, g::kNormWidth);
    g::SetColor(kLightRed);
    g::Line(xm, 0, xm, BarTop(HistogramCounts[xm]));
  }
  const Real6 spread = DeviationStats.ShownSD / d * h;
  for (const Real6& at : {Real6(xm) - spread, Real6(xm) + spread}) {
    int32_t x = platform::Trunc(at);
    if (x > 0 && x < maxX) {
      g::SetLineStyle(g::kUserBitLn, kDashDotPattern, g::kNormWidth);
      g::SetColor(kLightGreen);
      g::Line(x, 0, x, BarTop(HistogramCounts[x]));
    }
  }
}

Real6 WindowAverage(int16_t x, int16_t n) {
  int32_t sum = 0, count = 0;
  for (int c = x - n; c <= x + n; ++c) {
    if (c > 0 && c < kColumns) {
      sum += HistogramCounts[c];
      ++count;
    }
  }
  return count == 0 ? Real6() : Real6(sum) / Real6(count);
}

void DrawSmoothedCurve(uint8_t n) {
  const int maxX = MaxX();
  FrameThePlot();
  const int32_t xm = MeanColumn();
  auto y = [n](int x) {
    return Base() -
           platform::Trunc(WindowAverage(static_cast<int16_t>(x), n) * DeviationStats.YFactor);
  };
  int prev = BarTop(HistogramCounts[1]);
  for (int x = 1; x <= xm; ++x) {
    int next = y(x);
    g::Line(x - 1, prev, x, next);
    prev = next;
  }
  prev = BarTop(HistogramCounts[maxX - 1]);
  for (int x = maxX; x >= xm; --x) {
    int next = y(x);
    g::Line(x + 1, prev, x, next);
    prev = next;
  }
  DrawMeanLines();
}

bool PixelSet(int16_t x, int16_t y) {
  int colour = g::GetPixel(x, y);
  return colour != kBlack && colour != kYellow;
}

void PrintGraph() {
  platform::Printer& lpt = *platform::pc().printer;
  const int margin = (960 - 2 * (MaxY() + 1)) / 2;
  std::string bytes;
  for (int x = 0; x < MaxX(); x += 8) {
    if (platform::kit::KeyPressed()) break;
    Strip(bytes, x, margin);
    if (!lpt.Write(bytes)) {
      services::Beep(3000, 200);  // the printer refused: the print stops
      break;
    }
  }
  lpt.Write("\x0C");
}

void RunStandardDistribution() {
  // Without a range the plot has no scale, and the component names end at the last one.
  const Real6 deviation = SearchCriteria.Deviation;
  if (deviation < Real6(0.001) || deviation > Real6(5000)) {
    services::ShowErrorBox(kBadDeviation());
    return;
  }
  if (SearchCriteria.Component >= kComponentCount) {
    services::ShowErrorBox(kBadComponent());
    return;
  }
  PrepareNameFilter();
  using namespace platform::kit;
  WindowPtr window = MakeWindow(1, 1, 80, 25, true, true, true, 0x0F, 0x0E, 0x2E, kHeader());
  if (!window || !DisplayWindow(window)) services::FatalOutOfMemory();
  auto removeWindow = [&window] {
    EraseTopWindow();
    DisposeWindow(window);
  };
  if (!SelectDayFiles()) {
    removeWindow();
    return;
  }
  DeviationStats = DeviationStatsRecord{};
  HistogramCounts = HistogramCountsType{};
  DeviationStats.YFactor = Real6(30.0);
  DeviationStats.PlotRange = deviation;
  run->stopped = false;
  StartGraphics();
  DrawLegend();
  RedrawHistogram();
  ShrinkYFactor();
  g::SetLineStyle(g::kSolidLn, 0, g::kNormWidth);
  bool finished;
  {
    // The scan is not held back by what its key tests and file calls charge.
    platform::ComputeStretch scan(platform::pc());
    finished = RunPass(1);
    ShowAverages();
    services::Beep(3000, 300);
    if (finished) {
      finished = RunPass(2);
      services::Beep(3000, 300);
    }
  }
  if (finished) {
    ShowStdDevs();
    services::Beep(1000, 200);
    services::Beep(2000, 100);
    KeyLoop();
  }
  g::CloseGraph();
  removeWindow();
}

}  // namespace viewer
