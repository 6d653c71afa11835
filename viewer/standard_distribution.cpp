#include "viewer/standard_distribution.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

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
// Screen rows count downwards, so a taller bar has a smaller row. With the base at 429 and a
// YFactor of 24, a count of 3 gives 429 - 72 = 357.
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
std::string AverageText(const Real6& average) {
  return platform::Abs(average) < kNoDataBelow ? std::string("no data") : StatText(average);
}

// The boxes of the averages and of the standard deviations, the shown one above the total
// one: a yellow bar, its text in blue. Places from the left and up from the bottom.
struct StatBox {
  int x1, up1, x2, up2;
};
struct StatBoxes {
  StatBox shown, total;
};
constexpr StatBoxes kAverageBoxes = {{373, 38, 440, 30}, {373, 26, 440, 17}};
constexpr StatBoxes kStdDevBoxes = {{575, 38, 637, 30}, {575, 26, 637, 17}};

void DrawStatBox(const StatBox& b, const std::string& text) {
  YellowBox(b.x1, MaxY() - b.up1, b.x2, MaxY() - b.up2);
  g::OutTextXY(b.x1 + 5, MaxY() - b.up1 + 1, text);
}

// The standard deviations of the square sums so far; false (nothing shown) until both
// counts are above 0.
bool WorkOutStdDevs() {
  DeviationStatsRecord& s = DeviationStats;
  if (s.TotalCount <= 0 || s.ShownCount <= 0) return false;
  s.TotalSD = platform::Sqrt(Real6(1) / Real6(s.TotalCount) * s.TotalSquareSum);
  s.ShownSD = platform::Sqrt(Real6(1) / Real6(s.ShownCount) * s.ShownSquareSum);
  return true;
}

// The real arithmetic of the passes must stay inside the Real range: a record whose values
// would leave it is skipped rather than ending the program.
const double kLargestReal = Real6::Max().ToDouble();
inline bool FitsReal(double value) {
  return std::fabs(value) <= kLargestReal;
}

// Zero and negative values become 0.01 as well, so CountRecord can divide by the set value.
[[gnu::always_inline]] inline Real6 Floor001(const Real6& value) {
  return value < kSmallest ? kSmallest : value;
}

// Inline: a Real handed back from a call is stored byte by byte, and reading it stalls.
[[gnu::always_inline]] inline Real6 ValueOf(const cycle::ValueBlock& block) {
  int component = SearchCriteria.Component;
  if (component == 0) return Floor001(block.ShotWeight);
  if (component == 1) return Floor001(block.ShotTime);
  // From 2 on, components run in groups of four: flow, pressure, temperature and percentage of one
  // index. Component 7 gives k = 5 / 4 + 1 = 2 and the remainder 1, the pressure with index 2.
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

// Wipes the plot before drawing the frame and the dotted quarter lines. It ends with white and a
// solid line set, which RedrawHistogram and DrawSmoothedCurve rely on for their own lines.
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

// Clears the whole screen first, so it has to run before the plot is drawn. The two sample lines
// use the styles and colours of DrawMeanLines.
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
  // ReadKeyWord is reached only when a key is waiting, so the scan does not block here. Keys other
  // than Esc are read and dropped.
  if (platform::kit::KeyPressed() && platform::kit::ReadKeyWord() == kEscKey) run->stopped = true;
}

void UnreadableRecordTone() {
  services::Beep(3000, 200);
}

// What a pass needs of the run's scale, worked out once: h = MaxX / 2 as a real, and the
// exact values the range checks use; the screen's size; the bar tops of the counts and the
// texts in the statistics boxes so far.
struct PassScale {
  Real6 h;
  double hValue, plotRange, totalAverage, shownAverage;
  // The values of the pass's sums, as DeviationStats holds them after every record.
  double totalSum, shownSum, totalSquareSum, shownSquareSum;
  int maxX, base;
  Real6 baseValue;
  // By count, while YFactor stays: the top of a bar of that count, kReachesTheTop when the
  // bar reaches the top of the plot, kNotWorkedOut. Every bar grows a unit at a time, and
  // the bars reach the same counts.
  std::vector<int32_t> tops;
  // What the statistics boxes show: a box is drawn again only when its text changes, as
  // nothing else draws into the legend while the passes run. Empty: not drawn yet.
  std::string shownText, totalText;
};
constexpr int32_t kNotWorkedOut = INT32_MAX, kReachesTheTop = INT32_MIN;

void ScaleOfThePass(PassScale& k) {
  const DeviationStatsRecord& s = DeviationStats;
  k.h = Real6(MaxX()) / Real6(2);
  k.hValue = k.h.ToDouble();
  k.plotRange = s.PlotRange.ToDouble();
  k.totalAverage = s.TotalAverage.ToDouble();
  k.shownAverage = s.ShownAverage.ToDouble();
  k.totalSum = s.TotalSum.ToDouble();
  k.shownSum = s.ShownSum.ToDouble();
  k.totalSquareSum = s.TotalSquareSum.ToDouble();
  k.shownSquareSum = s.ShownSquareSum.ToDouble();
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
[[gnu::cold, gnu::noinline]] int32_t RealColumnOf(const Real6& dev, const PassScale& k) {
  return platform::Round(dev / DeviationStats.PlotRange * k.h + k.h);
}
[[gnu::always_inline]] inline int32_t ColumnOf(const Real6& dev, double col, const PassScale& k) {
  const double margin = 1e-6 * (1 + std::fabs(col));
  if (std::fabs(col) < 1e9) {
    auto below = static_cast<int64_t>(col);  // towards zero
    if (static_cast<double>(below) > col) --below;
    const double fraction = col - static_cast<double>(below);
    if (std::fabs(fraction - 0.5) > margin)
      return static_cast<int32_t>(fraction < 0.5 ? below : below + 1);
  }
  return RealColumnOf(dev, k);
}

// What the first pass keeps of every record it read, so that the second pass goes over the
// same records without reading the day files again: the record's deviation, the same Real
// the second pass would work out from the record again, and how the first pass took it.
// Seven bytes a record: 60 days of 10,000 shots keep 4.2 MB.
enum class Taken : uint8_t {
  Skipped,     // not read, or dropped by a filter
  OutOfRange,  // its deviation leaves the Real range: skipped with a tone in both passes
  Counted,     // counted with its deviation, its column off the plot
  Shown        // counted, its column on the plot
};
struct KeptRecord {
  Real6 dev;
  Taken taken;
};
static_assert(sizeof(KeptRecord) == 7);
struct KeptFile {
  bool opened = false;
  std::size_t first = 0, end = 0;  // its records in KeptRecords::records
};
struct KeptRecords {
  std::vector<KeptRecord> records;
  std::array<KeptFile, kDayFilesMax + 1> files{};  // by the entry of DayFileNames
};

// The deviation of the run's record in percent, (act - ref) / ref * 100 in Reals; false
// when it leaves the Real range.
bool DeviationOfTheRecord(double& dev) {
  const double a = ValueOf(RunRecord.Actual).ToDouble(), r = ValueOf(RunRecord.Set).ToDouble();
  // Both are at least 0.01, so the deviation is at least -100 %; below 1e30 times the
  // reference it is far inside the range without the division.
  if (a > r * 1e30 && !FitsReal((a - r) / r * 100.0)) return false;
  dev = platform::RealProduct(platform::RealQuotient(platform::RealDifference(a, r), r), 100.0);
  return true;
}

// The column of a deviation, INT32_MIN or INT32_MAX beyond the 32-bit range.
int32_t ColumnOfTheDeviation(const Real6& dev, double d, const PassScale& k) {
  const double colShadow = d / k.plotRange * k.hValue + k.hValue;
  if (colShadow >= 2147483647.0) return INT32_MAX;  // off the plot: counted in the totals only
  if (colShadow <= -2147483648.0) return INT32_MIN;
  return ColumnOf(dev, colShadow, k);
}

// The top of a bar of count c, or kReachesTheTop: worked out once a count while YFactor
// stays.
[[gnu::noinline]] int32_t WorkOutTopOfCount(int32_t c, PassScale& k) {
  const auto at = static_cast<std::size_t>(c);
  if (at >= k.tops.size()) k.tops.resize(2 * at + 64, kNotWorkedOut);
  const Real6 height = Real6(c) * DeviationStats.YFactor;
  return k.tops[at] = height >= k.baseValue ? kReachesTheTop : k.base - platform::Trunc(height);
}
[[gnu::always_inline]] inline int32_t TopOfCount(int32_t c, PassScale& k) {
  const auto at = static_cast<std::size_t>(c);
  if (at < k.tops.size() && k.tops[at] != kNotWorkedOut) return k.tops[at];
  return WorkOutTopOfCount(c, k);
}

// A pair of statistics boxes, drawn again where the text has changed.
void RefreshStatBoxes(const StatBoxes& boxes, const Real6& shown, const Real6& total,
                      std::string (*text)(const Real6&), PassScale& k) {
  std::string shownText = text(shown), totalText = text(total);
  if (shownText != k.shownText) DrawStatBox(boxes.shown, shownText);
  if (totalText != k.totalText) DrawStatBox(boxes.total, totalText);
  k.shownText = std::move(shownText);
  k.totalText = std::move(totalText);
}

// One record of the first pass: its deviation in the sums and, on the plot, in its column's
// bar, drawn a unit higher. False when a sum would leave the Real range (skipped).
bool CountInTheFirstPass(double d, int32_t col, bool shown, PassScale& k) {
  DeviationStatsRecord& s = DeviationStats;
  if (!FitsReal(k.totalSum + d) || (shown && !FitsReal(k.shownSum + d))) return false;
  k.totalSum = platform::RealSum(k.totalSum, d);
  s.TotalSum = Real6(k.totalSum);
  s.TotalCount += 1;
  if (shown) {
    k.shownSum = platform::RealSum(k.shownSum, d);
    s.ShownSum = Real6(k.shownSum);
    s.ShownCount += 1;
    const int32_t c = ++HistogramCounts[col];
    int32_t top = TopOfCount(c, k);
    if (top == kReachesTheTop) {
      ShrinkYFactor();
      RedrawHistogram();
      std::fill(k.tops.begin(), k.tops.end(), kNotWorkedOut);
      top = BarTop(c);
    }
    int32_t below = TopOfCount(c - 1, k);
    if (below == kReachesTheTop) below = BarTop(c - 1);
    g::SetColor(kWhite);
    g::Line(col, top, col, below);
  }
  if (s.TotalCount % 50 == 0) {
    UpdateAverages();
    RefreshStatBoxes(kAverageBoxes, s.ShownAverage, s.TotalAverage, AverageText, k);
  }
  return true;
}

// Sqr(dev - average) added to a square sum, in Reals: its value and the Real kept.
[[gnu::always_inline]] inline void AddSquare(double dev, double average, double& sum,
                                             Real6& stored) {
  const double diff = platform::RealDifference(dev, average);
  sum = platform::RealSum(sum, platform::RealProduct(diff, diff));
  stored = Real6(sum);
}

// One record of the second pass: its squared difference from the first pass's averages.
// False when a square or a sum would leave the Real range (skipped).
bool CountInTheSecondPass(const Real6& dev, bool shown, int32_t& passCounter, PassScale& k) {
  DeviationStatsRecord& s = DeviationStats;
  const double d = dev.ToDouble();
  const double totalDiff = d - k.totalAverage, shownDiff = d - k.shownAverage;
  if (!FitsReal(totalDiff * totalDiff) || !FitsReal(k.totalSquareSum + totalDiff * totalDiff) ||
      (shown &&
       (!FitsReal(shownDiff * shownDiff) || !FitsReal(k.shownSquareSum + shownDiff * shownDiff))))
    return false;
  passCounter += 1;
  AddSquare(d, k.totalAverage, k.totalSquareSum, s.TotalSquareSum);
  if (shown) AddSquare(d, k.shownAverage, k.shownSquareSum, s.ShownSquareSum);
  if (passCounter % 50 == 0 && WorkOutStdDevs())
    RefreshStatBoxes(kStdDevBoxes, s.ShownSD, s.TotalSD, StatText, k);
  return true;
}

// The first pass over the selected day files, reading each record and keeping what the
// second pass needs of it; false when Esc stopped it.
bool RunFirstPass(KeptRecords& kept) {
  namespace dos = platform::dos;
  PassScale scale;
  ScaleOfThePass(scale);
  // However the pass ends, its averages are those of the records it counted.
  struct AveragesAtTheEnd {
    ~AveragesAtTheEnd() { UpdateAverages(); }
  } averages;
  for (uint16_t i = 1; i <= DayFileCount && !run->stopped; ++i) {
    FileIndex = i;
    KeptFile& file = kept.files[i];
    file.first = file.end = kept.records.size();
    TestForEsc();
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, "LOG\\" + DayFileNames[i].str());
    dos::Reset(f, sizeof(cycle::ShotLogRecord));
    if (dos::IOResult() != 0) {
      UnreadableRecordTone();  // a day file that cannot be opened is skipped
      continue;
    }
    file.opened = true;
    ShowDate(DayFileNames[i]);
    // Room for as many records again in each of the files left as the files so far had on
    // the average: day files are much alike, and the kept records seldom move.
    const std::size_t sofar = kept.records.size();
    if (i > 1) kept.records.reserve(sofar + sofar / (i - 1u) * (DayFileCount - i + 1u));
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
      KeptRecord& record = kept.records.emplace_back(KeptRecord{Real6(), Taken::Skipped});
      if (dos::IOResult() != 0 || got != 1) {
        // Skipped: the pass goes on behind it, or ends the file when it cannot get there.
        UnreadableRecordTone();
        dos::Seek(f, place);
        if (dos::IOResult() != 0) break;
        continue;
      }
      if (!RecordMatches()) continue;
      TestForEsc();
      double dev = 0;
      if (!DeviationOfTheRecord(dev)) {
        record.taken = Taken::OutOfRange;
        UnreadableRecordTone();
        continue;
      }
      record.dev = Real6(dev);
      const int32_t col = ColumnOfTheDeviation(record.dev, dev, scale);
      const bool shown = col >= 1 && col <= scale.maxX;
      record.taken = shown ? Taken::Shown : Taken::Counted;
      if (!CountInTheFirstPass(dev, col, shown, scale)) UnreadableRecordTone();
    }
    file.end = kept.records.size();
    dos::Close(f);
    dos::IOResult();
  }
  return !run->stopped;
}

// The second pass over the same files and records as the first, from what the first kept:
// the same Esc tests, date boxes, tones and sums as a second reading of the files; false
// when Esc stopped it.
bool RunSecondPass(const KeptRecords& kept) {
  int32_t passCounter = 0;
  PassScale scale;
  ScaleOfThePass(scale);
  for (uint16_t i = 1; i <= DayFileCount && !run->stopped; ++i) {
    FileIndex = i;
    const KeptFile& file = kept.files[i];
    TestForEsc();
    if (!file.opened) {
      UnreadableRecordTone();
      continue;
    }
    ShowDate(DayFileNames[i]);
    for (std::size_t r = file.first; r < file.end; ++r) {
      if (run->stopped) break;
      TestForEsc();
      const KeptRecord& record = kept.records[r];
      if (record.taken == Taken::Skipped) continue;
      TestForEsc();
      if (record.taken == Taken::OutOfRange ||
          !CountInTheSecondPass(record.dev, record.taken == Taken::Shown, passCounter, scale))
        UnreadableRecordTone();
    }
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
    // The mean lines start at row 0 and may cross the key boxes, so the boxes are drawn after
    // them.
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
      // Key 1 gives n = 0, the bare counts, and key 9 gives n = 8, an average over up to 17
      // columns.
      DrawSmoothedCurve(static_cast<uint8_t>(scan - kFirstDigitScan));
    }
  }
}

void Strip(std::string& bytes, int x, int margin) {
  // The last two bytes announce 0x03C0 = 960 data bytes, low byte first, so the margins and the
  // doubled rows must add up to exactly that.
  bytes.assign("\x1B\x4C\xC0\x03", 4);
  bytes.append(static_cast<std::size_t>(margin), '\0');
  // Going from the bottom row up puts the foot of the screen first on the paper line, which turns
  // the picture.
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

// The left box ends at row 15, that of ShowReadyKeys at row 44, so the plot must be cleared before
// the change back to busy; RedrawHistogram does so through FrameThePlot.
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

// Changes the scale without touching the bars on the screen, so a caller with bars drawn has to
// redraw them. 30 becomes 24, then 19.2.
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
  DrawStatBox(kAverageBoxes.shown, AverageText(s.ShownAverage));
  DrawStatBox(kAverageBoxes.total, AverageText(s.TotalAverage));
}

void ShowStdDevs() {
  const DeviationStatsRecord& s = DeviationStats;
  if (!WorkOutStdDevs()) return;
  DrawStatBox(kStdDevBoxes.shown, StatText(s.ShownSD));
  DrawStatBox(kStdDevBoxes.total, StatText(s.TotalSD));
}

namespace {
// The mean column: the shown average on the screen's integer half width.
int32_t MeanColumn() {
  const Real6 h = Real6(MaxX() / 2);
  // For an average of 2.5, a range of 10 and a MaxX of 639 this is 0.25 * 319 + 319 = 398.75, cut
  // to 398. CountRecord works with 319.5 and rounds, so it counts the same deviation in column
  // 399.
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
  // One standard deviation in columns: 4 in a range of 10 gives 127.6, so a mean at column 398 has
  // its lines at 270 and 525.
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
    // Columns outside the plot enter neither the sum nor the divisor: x = 1 with n = 8 averages
    // the nine columns 1 to 9.
    if (c > 0 && c < kColumns) {
      sum += HistogramCounts[c];
      ++count;
    }
  }
  return count == 0 ? Real6() : Real6(sum) / Real6(count);
}

// Draws the curve from both edges towards the mean column, where the halves end at the same point
// and so meet. FrameThePlot removes the bars, but the counts stay, so L can bring them back.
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
  // Yellow is the ground of the legend boxes; leaving it out prints their blue text on bare paper.
  return colour != kBlack && colour != kYellow;
}

void PrintGraph() {
  platform::Printer& lpt = *platform::pc().printer;
  // Centres the picture in the 960 bytes of a strip: 480 rows give 0, 350 rows give (960 - 700) /
  // 2 = 130.
  const int margin = (960 - 2 * (MaxY() + 1)) / 2;
  std::string bytes;
  for (int x = 0; x < MaxX(); x += 8) {
    // The key is only noticed, not read, so it is still there for KeyLoop: Esc stops the print and
    // then leaves the graph.
    if (platform::kit::KeyPressed()) break;
    Strip(bytes, x, margin);
    if (!lpt.Write(bytes)) {
      services::Beep(3000, 200);  // the printer refused: the print stops
      break;
    }
  }
  // The form feed goes out after a stopped print too, so the next one starts on a new page.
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
    KeptRecords kept;
    finished = RunFirstPass(kept);
    ShowAverages();
    services::Beep(3000, 300);
    if (finished) {
      finished = RunSecondPass(kept);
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
