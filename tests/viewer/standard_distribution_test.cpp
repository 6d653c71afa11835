// The deviation run: its statistics over day files the collector's writer filled, worked by
// hand; the pixels of the plot, the legend and the status boxes; the keys after the passes;
// the refusals, the skipped records and files, the graphics start-up failures; the print
// stream of the graph.
#include "viewer/standard_distribution.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/pc/printer.h"
#include "platform/pc/speaker.h"
#include "services/log_files.h"
#include "tests/support/graph_start.h"
#include "tests/viewer/viewer_fixture.h"
#include "viewer/day_files.h"
#include "viewer/search_form.h"

namespace {

using namespace viewer;
using platform::Real6;
namespace g = platform::graph;

constexpr int kWeight = 0;

class DistributionTest : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    platform::dos::MkDir("LOG");
    ResetCriteria();                                           // any mould, shot weight, 10 %
    SearchCriteria.FromDate = SearchCriteria.ToDate = 0xFFFF;  // all days
  }
  // One shot appended by the collector's day-log writer, with the set and actual value of
  // the shot weight.
  void LogShot(double set, double actual, uint16_t day = kDay, uint16_t mould = 1) {
    cycle::ShotLogRecord r{};
    r.RecordDate = day;
    r.MouldNumber = mould;
    r.Set.ShotWeight = Real6(set);
    r.Actual.ShotWeight = Real6(actual);
    LogRecord(r);
  }
  void LogRecord(const cycle::ShotLogRecord& r) {
    cycle::ShotRecords[1] = r;
    cycle::CurrentShot = 1;
    services::AppendShotLog();
  }
  // Runs F9's routine on the key script until it returns (true) or waits for a key the
  // script does not have (false: the key loop, graphics still on).
  bool Run(const std::string& keys = "", std::map<std::string, std::string> settings = {},
           const std::function<void()>& beforeF9 = {}) {
    services::Variant variant = services::ProgramVariant;
    SearchCriteriaRecord criteria = SearchCriteria;
    settings.emplace("KEYS", keys);
    settings.emplace("GRAPH_DUMP", "");
    Restart(settings);
    services::ProgramVariant = variant;
    SearchCriteria = criteria;
    if (beforeF9) beforeF9();
    try {
      RunStandardDistribution();
      return true;
    } catch (const platform::KeyScriptExhausted&) {
      return false;
    }
  }
  int Pixel(int x, int y) { return g::GetPixel(x, y); }
  int Tones(int hz) {
    int n = 0;
    for (const auto& t : Pc().speaker->Tones()) n += t.frequency == hz;
    return n;
  }
  static double D(const Real6& r) { return r.ToDouble(); }
  // 240 shots of three moulds over three days, in a rough bell from -6.8 % to +6.8 %, and
  // six beyond the edges of a 10 % plot.
  void LogSpread() {
    for (int i = 0; i < 240; ++i) {
      double dev = ((i * 7) % 13 - 6) * 0.8 + ((i * 5) % 9 - 4) * 0.5;
      if (i % 40 == 39) dev = i % 80 == 39 ? 12.0 : -12.0;
      LogShot(2.0, 2.0 * (1 + dev / 100), uint16_t(kDay + i % 3), uint16_t(1 + i % 3));
    }
  }
  // Logs count shots of uneven weights over two days, runs the passes, and expects every
  // figure to have the bytes the Real operators give, record by record.
  void ExpectTheOperatorsFigures(int count, uint32_t seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    for (const auto& day : std::filesystem::directory_iterator(workDir() / "LOG"))
      std::filesystem::remove(day.path());
    std::vector<std::pair<Real6, Real6>> shots;  // set, actual
    auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 8; };
    for (int i = 0; i < count; ++i) {
      const double set = 1.0 + (next() % 100000) / 17000.0;
      const double dev = (int(next() % 2400) - 1200) / 97.0;  // about -12.4 % to +12.4 %
      shots.emplace_back(Real6(set), Real6(set * (1 + dev / 100)));
      LogShot(set, set * (1 + dev / 100), uint16_t(kDay + i % 2));
    }
    EXPECT_FALSE(Run());

    // The same figures by the operators, the shots in the order of the day files.
    std::vector<std::pair<Real6, Real6>> ordered;
    for (int day = 0; day < 2; ++day)
      for (std::size_t i = day; i < shots.size(); i += 2) ordered.push_back(shots[i]);
    const Real6 h = Real6(639) / Real6(2), floor = 0.01;
    Real6 totalSum, shownSum, totalSquares, shownSquares;
    int32_t total = 0, shown = 0;
    std::vector<std::pair<Real6, bool>> devs;
    for (const auto& [set, actual] : ordered) {
      const Real6 act = actual < floor ? floor : actual, ref = set < floor ? floor : set;
      const Real6 dev = (act - ref) / ref * Real6(100);
      const int32_t col = platform::Round(dev / Real6(10) * h + h);
      const bool onThePlot = col >= 1 && col <= 639;
      devs.emplace_back(dev, onThePlot);
      totalSum += dev;
      ++total;
      if (onThePlot) {
        shownSum += dev;
        ++shown;
      }
    }
    const Real6 totalAverage = totalSum / Real6(total), shownAverage = shownSum / Real6(shown);
    for (const auto& [dev, onThePlot] : devs) {
      totalSquares += platform::Sqr(dev - totalAverage);
      if (onThePlot) shownSquares += platform::Sqr(dev - shownAverage);
    }
    const DeviationStatsRecord& s = DeviationStats;
    EXPECT_EQ(s.TotalCount, total);
    EXPECT_EQ(s.ShownCount, shown);
    EXPECT_EQ(s.TotalSum.Bytes(), totalSum.Bytes());
    EXPECT_EQ(s.ShownSum.Bytes(), shownSum.Bytes());
    EXPECT_EQ(s.TotalAverage.Bytes(), totalAverage.Bytes());
    EXPECT_EQ(s.ShownAverage.Bytes(), shownAverage.Bytes());
    EXPECT_EQ(s.TotalSquareSum.Bytes(), totalSquares.Bytes());
    EXPECT_EQ(s.ShownSquareSum.Bytes(), shownSquares.Bytes());
    EXPECT_EQ(s.TotalSD.Bytes(), platform::Sqrt(Real6(1) / Real6(total) * totalSquares).Bytes());
    EXPECT_EQ(s.ShownSD.Bytes(), platform::Sqrt(Real6(1) / Real6(shown) * shownSquares).Bytes());
  }
  // The graphics screen as a picture.
  platform::IndexedImage Screen() {
    const platform::GraphicsDevice& d = *Pc().graphics;
    platform::IndexedImage image;
    image.width = d.Width();
    image.height = d.Height();
    image.pixels = d.Pixels();
    for (int c = 0; c < platform::kGraphColours; ++c) image.palette.push_back(d.PaletteRgb(c));
    return image;
  }
  // Whether the rectangle of the picture holds what paint draws there on a black screen.
  // The graphics screen is cleared for it.
  ::testing::AssertionResult Shows(const platform::IndexedImage& shot, int x1, int y1, int x2,
                                   int y2, const std::function<void()>& paint) {
    g::SetFillStyle(g::kSolidFill, 0);
    g::Bar(0, 0, g::GetMaxX(), g::GetMaxY());
    g::SetTextJustify(g::kLeftText, g::kTopText);
    paint();
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (shot.At(x, y) != g::GetPixel(x, y))
          return ::testing::AssertionFailure()
                 << "first difference at (" << x << ", " << y << "): " << int(shot.At(x, y))
                 << " for " << g::GetPixel(x, y);
    return ::testing::AssertionSuccess();
  }
  static void Text(int x, int y, int colour, const std::string& text) {
    g::SetColor(colour);
    g::OutTextXY(x, y, text);
  }
  static void Box(int x1, int y1, int x2, int y2, int colour) {
    g::SetFillStyle(g::kSolidFill, colour);
    g::Bar(x1, y1, x2, y2);
  }
  static inline const uint16_t kDay = platform::kit::DMYtoDate(2, 3, 2026);
};

TEST_F(DistributionTest, BothPassesGiveTheCountsAveragesAndDeviationsWorkedByHand) {
  LogShot(2.0, 2.1);  // +5 %: column 5 / 10 * 319.5 + 319.5 = 479.25 -> 479
  LogShot(2.0, 1.8);  // -10 %: column 0, in the totals only
  LogShot(2.0, 2.2);  // +10 %: column 639, shown
  LogShot(0.0, 0.0);  // not fitted: 0.01 against 0.01, 0 %: column 319.5 -> 320
  LogShot(2.0, 2.1, kDay + 1);
  EXPECT_FALSE(Run());
  const DeviationStatsRecord& s = DeviationStats;
  EXPECT_EQ(s.TotalCount, 5);
  EXPECT_EQ(s.ShownCount, 4);
  EXPECT_NEAR(D(s.TotalSum), 10.0, 1e-6);
  EXPECT_NEAR(D(s.TotalAverage), 2.0, 1e-6);
  EXPECT_NEAR(D(s.ShownSum), 20.0, 1e-6);
  EXPECT_NEAR(D(s.ShownAverage), 5.0, 1e-6);
  // Totals: 9 + 144 + 64 + 4 + 9 = 230; shown: 0 + 25 + 25 + 0 = 50.
  EXPECT_NEAR(D(s.TotalSquareSum), 230.0, 1e-5);
  EXPECT_NEAR(D(s.ShownSquareSum), 50.0, 1e-5);
  EXPECT_NEAR(D(s.TotalSD), std::sqrt(230.0 / 5), 1e-6);
  EXPECT_NEAR(D(s.ShownSD), std::sqrt(50.0 / 4), 1e-6);
  EXPECT_EQ(D(s.YFactor), 24.0);
  for (int c = 0; c <= 639; ++c) {
    int expected = c == 479 ? 2 : (c == 639 || c == 320) ? 1 : 0;
    ASSERT_EQ(HistogramCounts[c], expected) << c;
  }
  // The bars: two units of 24 at 479, one at 639 over the frame's base line at 429.
  EXPECT_EQ(Pixel(479, 429 - 48), 15);
  EXPECT_EQ(Pixel(479, 429 - 49), 0);
  EXPECT_EQ(Pixel(320, 429 - 24), 15);
  EXPECT_EQ(Pixel(0, 429 - 24), 11);  // the frame: column 0 is never counted
  // The mean line: Trunc(5 / 10 * 319 + 319) = 478, dashed in 12 from the top.
  EXPECT_EQ(Pixel(478, 1), 12);
  EXPECT_EQ(Pixel(478, 6), 0);
  // The deviation lines at 478 -+ 3.5355 / 10 * 319 = 365.2.. and 590.7..: pattern C3h,
  // set at 8, 9, 14 and 15 of every 16.
  EXPECT_EQ(Pixel(365, 8), 10);
  EXPECT_EQ(Pixel(590, 24), 10);
  EXPECT_EQ(Pixel(590, 26), 0);
  // The boxes: "Ready" on green, the statistics on yellow.
  EXPECT_EQ(Pixel(639 - 50, 3), 2);
  EXPECT_EQ(Pixel(575, 479 - 38), 14);
  EXPECT_EQ(Pixel(373, 479 - 26), 14);
  EXPECT_EQ(Pixel(84, 479 - 13), 14);
  // The legend's sample lines.
  EXPECT_EQ(Pixel(373, 479 - 9), 12);
  EXPECT_EQ(Pixel(575, 479 - 9), 0);
  EXPECT_EQ(Pixel(583, 479 - 9), 10);
  // The three tones of the passes' ends and the tune at the key loop.
  EXPECT_EQ(Tones(3000), 2);
  EXPECT_EQ(Tones(2000), 1);
}

// The sums are Real sums, rounded at every step as the Real operators round. With a few
// shots each square shows in its sum; with many the sums run long.
TEST_F(DistributionTest, TheStatisticsOfAFewShotsAreTheRealOperatorsResultsToTheByte) {
  for (uint32_t seed : {777u, 778u, 779u, 780u, 781u, 782u}) ExpectTheOperatorsFigures(3, seed);
}
TEST_F(DistributionTest, TheStatisticsOfManyShotsAreTheRealOperatorsResultsToTheByte) {
  ExpectTheOperatorsFigures(300, 12345);
}

TEST_F(DistributionTest, EachComponentReadsItsFieldAtLeastPointZeroOne) {
  struct Case {
    uint8_t component;
    void (*fill)(cycle::ValueBlock&, double);
    double set, actual, expectedSet, expectedActual;
  };
  const Case cases[] = {
      {0, [](cycle::ValueBlock& b, double v) { b.ShotWeight = Real6(v); }, 2, 3, 2, 3},
      {1, [](cycle::ValueBlock& b, double v) { b.ShotTime = Real6(v); }, 4, 0, 4, 0.01},
      {2, [](cycle::ValueBlock& b, double v) { b.Flow[1] = Real6(v); }, 5, 6, 5, 6},
      {3, [](cycle::ValueBlock& b, double v) { b.Pressure[1] = int16_t(v); }, -40, 120, 0.01, 120},
      {4, [](cycle::ValueBlock& b, double v) { b.Temperature[1] = Real6(v); }, 7, -3, 7, 0.01},
      {5, [](cycle::ValueBlock& b, double v) { b.Percentage[1] = Real6(v); }, 50, 49, 50, 49},
      {22, [](cycle::ValueBlock& b, double v) { b.Flow[6] = Real6(v); }, 8, 9, 8, 9},
      {23, [](cycle::ValueBlock& b, double v) { b.Pressure[6] = int16_t(v); }, 200, 210, 200, 210},
      {24, [](cycle::ValueBlock& b, double v) { b.Temperature[6] = Real6(v); }, 30, 31, 30, 31},
      {25, [](cycle::ValueBlock& b, double v) { b.Percentage[6] = Real6(v); }, 0, 1, 0.01, 1},
  };
  for (const Case& c : cases) {
    RunRecord = cycle::ShotLogRecord{};
    c.fill(RunRecord.Set, c.set);
    c.fill(RunRecord.Actual, c.actual);
    SearchCriteria.Component = c.component;
    EXPECT_NEAR(D(ReferenceValue()), c.expectedSet, 1e-9) << int(c.component);
    EXPECT_NEAR(D(ActualValue()), c.expectedActual, 1e-9) << int(c.component);
  }
}

TEST_F(DistributionTest, TheEighteenthShotOfAColumnShrinksTheFactorAndRedraws) {
  for (int i = 0; i < 17; ++i) LogShot(2.0, 2.1);
  EXPECT_FALSE(Run());
  EXPECT_EQ(D(DeviationStats.YFactor), 24.0);
  EXPECT_EQ(Pixel(479, 429 - 17 * 24), 15);
  LogShot(2.0, 2.1);
  EXPECT_FALSE(Run());
  EXPECT_NEAR(D(DeviationStats.YFactor), 19.2, 1e-9);
  // 18 x 19.2 = 345.6: the redrawn bar reaches row 429 - 345.
  EXPECT_EQ(Pixel(479, 429 - 345), 15);
  EXPECT_EQ(Pixel(479, 429 - 346), 0);
}

TEST_F(DistributionTest, EscInTheFirstPassReturnsToTheFormAsItWas) {
  LogShot(2.0, 2.1);
  const std::string before = testsupport::ScreenDump(false), attrs = testsupport::AttrDump();
  EXPECT_TRUE(Run("Esc"));
  EXPECT_FALSE(Pc().graphics->Active());
  EXPECT_EQ(Tones(3000), 1);
  EXPECT_EQ(DeviationStats.TotalCount, 0);  // the file is opened and closed unread
  EXPECT_EQ(D(DeviationStats.TotalSquareSum), 0.0);
  EXPECT_EQ(testsupport::ScreenDump(false), before);
  EXPECT_EQ(testsupport::AttrDump(), attrs);
}

TEST_F(DistributionTest, AnEmptySelectionShowsNoDataAndTheLinesInTheMiddle) {
  LogShot(2.0, 2.1, kDay, 7);
  SearchCriteria.MouldNo = 3;  // no shot of mould 3
  EXPECT_FALSE(Run());
  EXPECT_EQ(DeviationStats.TotalCount, 0);
  EXPECT_EQ(Pixel(575, 479 - 38), 0);  // no deviation boxes
  EXPECT_EQ(Pixel(373, 479 - 38), 14);
  EXPECT_EQ(Pixel(319, 1), 12);  // the mean line at 319 ..
  EXPECT_EQ(Pixel(319, 8), 10);  // .. under both deviation lines
  EXPECT_EQ(Pixel(320, 8), 0);
}

TEST_F(DistributionTest, TheKeysDrawTheCurvesAndTheLines) {
  LogShot(2.0, 2.1);
  // Key 1: the curve through the raw counts, reaching the bar's top at 479.
  EXPECT_FALSE(Run("+5s 1"));
  EXPECT_EQ(Pixel(479, 429 - 24), 15);
  // Key 9: 17 columns averaged, 24 / 17 = 1.4 pixels.
  EXPECT_FALSE(Run("+5s 9"));
  EXPECT_EQ(Pixel(479, 429 - 24), 0);
  EXPECT_EQ(Pixel(479, 429 - 1), 15);
  EXPECT_EQ(Pixel(471, 429 - 1), 15);
  EXPECT_EQ(Pixel(469, 429 - 1), 0);
  // L after 9: the bars again; a keypad digit only redraws the lines and the boxes.
  EXPECT_FALSE(Run("+5s 9 L"));
  EXPECT_EQ(Pixel(479, 429 - 24), 15);
  EXPECT_FALSE(Run("+5s 9 0x4C35"));
  EXPECT_EQ(Pixel(479, 429 - 24), 0);
  EXPECT_TRUE(Run("+5s 9 Esc"));
  EXPECT_FALSE(Pc().graphics->Active());
}

TEST_F(DistributionTest, WindowAverageCountsOnlyTheColumnsOfThePlot) {
  HistogramCounts = HistogramCountsType{};
  HistogramCounts[0] = 100;
  HistogramCounts[1] = 3;
  HistogramCounts[638] = 2;
  HistogramCounts[639] = 4;
  EXPECT_EQ(D(WindowAverage(0, 1)), 3.0);
  EXPECT_EQ(D(WindowAverage(1, 0)), 3.0);
  EXPECT_EQ(D(WindowAverage(639, 1)), 3.0);
  EXPECT_NEAR(D(WindowAverage(639, 8)), 6.0 / 9, 1e-9);
  EXPECT_EQ(D(WindowAverage(-5, 2)), 0.0);
  EXPECT_EQ(D(WindowAverage(700, 8)), 0.0);
}

TEST_F(DistributionTest, ARangeOrComponentOutOfBoundsIsRefusedWithABox) {
  LogShot(2.0, 2.1);
  struct Case {
    double deviation;
    uint8_t component;
    const char* box;
  };
  const Case cases[] = {{0.0, kWeight, "Set a deviation of 0.001 to 5000  Press ESC"},
                        {5000.5, kWeight, "Set a deviation of 0.001 to 5000  Press ESC"},
                        {10.0, 26, "Choose a component  Press ESC"}};
  for (const Case& c : cases) {
    SearchCriteria.Deviation = Real6(c.deviation);
    SearchCriteria.Component = c.component;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(testsupport::ScreenContains(c.box)) << c.box;
    EXPECT_FALSE(Pc().graphics->Active());
    EXPECT_TRUE(Run("Esc"));
  }
}

TEST_F(DistributionTest, RecordsAndFilesThatCannotBeCountedAreSkippedWithATone) {
  LogShot(0.0, 1e36);  // the deviation leaves the Real range
  LogShot(0.0, 1e8);   // 1e12 %: its column leaves the 32-bit range, totals only
  LogShot(2.0, 2.1);
  platform::dos::MkDir("LOG\\20260301.LO5");  // a day "file" that cannot be opened
  EXPECT_FALSE(Run());
  EXPECT_EQ(DeviationStats.TotalCount, 2);
  EXPECT_EQ(DeviationStats.ShownCount, 1);
  EXPECT_EQ(HistogramCounts[479], 1);
  EXPECT_NEAR(D(DeviationStats.TotalSum), 1e12, 1e3);
  // Both passes: the folder twice and the record twice.
  int short3000 = 0;
  for (const auto& t : Pc().speaker->Tones())
    short3000 += t.frequency == 3000 && t.durationNs / 1'000'000 == 200;
  EXPECT_EQ(short3000, 4);
}

TEST_F(DistributionTest, ARecordThatCannotBeReadIsSkippedAndTheFileReadOnBehindIt) {
  LogShot(2.0, 2.1);  // column 479
  LogShot(2.0, 1.9);  // column 160: its read fails in the first pass
  LogShot(2.0, 2.2);  // column 639
  EXPECT_FALSE(Run("", {}, [] { platform::dos::FailNth(platform::dos::DosOp::Read, 2, 100); }));
  EXPECT_EQ(DeviationStats.TotalCount, 2);
  EXPECT_EQ(HistogramCounts[479], 1);
  EXPECT_EQ(HistogramCounts[160], 0);
  EXPECT_EQ(HistogramCounts[639], 1);
  int short3000 = 0;
  for (const auto& t : Pc().speaker->Tones())
    short3000 += t.frequency == 3000 && t.durationNs / 1'000'000 == 200;
  EXPECT_EQ(short3000, 1);
}

TEST_F(DistributionTest, AGraphicsAdapterThatCannotStartEndsTheProgram) {
  LogShot(2.0, 2.1);
  Restart({{"GRAPH_ADAPTER", "none"}, {"GRAPH_DUMP", ""}});
  ResetCriteria();
  EXPECT_EQ(RunUntilHalt([] { RunStandardDistribution(); }), 1);
  EXPECT_TRUE(testsupport::ScreenContains("Graphics error:"));
  Restart({{"GRAPH_DUMP", ""}});
  ResetCriteria();
  g::FailDriverRegistration(g::kGraphInvalidDriver);
  EXPECT_EQ(RunUntilHalt([] { RunStandardDistribution(); }), 1);
  EXPECT_TRUE(testsupport::ScreenContains("EGA/VGA: "));
}

// Whole runs against stored pictures (tests/viewer/data; UPDATE_IMAGES=1 writes them anew for
// review), compared by their decoded pixels.
TEST_F(DistributionTest, WholeRunsDrawTheStoredPictures) {
  LogSpread();
  struct Case {
    const char* adapter;
    services::Variant variant;
    const char* keys;
    const char* picture;
  };
  const Case cases[] = {
      {"vga", services::Variant::English, "+5s L", "run_vga_lines.png"},
      {"ega", services::Variant::English, "+5s 5", "run_ega_curve.png"},
      {"vga", services::Variant::Spanish, "+5s", "run_vga_spanish.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.picture);
    services::ProgramVariant = c.variant;
    EXPECT_FALSE(Run(c.keys, {{"GRAPH_ADAPTER", c.adapter}}));
    EXPECT_EQ(DeviationStats.TotalCount, 240);
    EXPECT_EQ(DeviationStats.ShownCount, 234);  // -12 % and +12 % lie beyond the edges
    const std::string path =
        (std::filesystem::path(__FILE__).parent_path() / "data" / c.picture).string();
    if (std::getenv("UPDATE_IMAGES") != nullptr) {
      ASSERT_TRUE(platform::WritePng(path, Screen()));
    }
    std::optional<platform::IndexedImage> stored = platform::ReadPng(path);
    ASSERT_TRUE(stored.has_value()) << path;
    const platform::IndexedImage now = Screen();
    ASSERT_EQ(stored->width, now.width);
    ASSERT_EQ(stored->height, now.height);
    std::size_t differ = 0, first = 0;
    for (std::size_t i = now.pixels.size(); i-- > 0;)
      if (now.pixels[i] != stored->pixels[i]) ++differ, first = i;
    EXPECT_EQ(differ, 0u) << "first at (" << first % now.width << ", " << first / now.width << ")";
  }
}

TEST_F(DistributionTest, TheLegendIsWrittenInTheProgramsLanguage) {
  LogShot(2.0, 2.1);
  struct Label {
    int x, dy;
    const char *english, *spanish;
  };
  const Label labels[] = {
      {5, 38, "Date", "dia "},
      {5, 25, "Y-Factor", "Y-Factor"},
      {5, 12, "Component", "Component"},
      {180, 38, "Average deviation(shown)", "Porcentaje desviacion M."},
      {180, 25, "Average deviation(total)", "Porcentaje desvia(total)"},
      {180, 12, "Average deviation column", "Porcentaje desvia column"},
      {450, 38, "Std.dev.(shown)", "Des.Std.(Mostr)"},
      {450, 25, "Std.dev.(total)", "Des.Std.(total)"},
      {450, 12, "Std.dev.column ", "Des.Std.column "},
  };
  for (bool spanish : {false, true}) {
    SCOPED_TRACE(spanish ? "Spanish" : "English");
    services::ProgramVariant = spanish ? services::Variant::Spanish : services::Variant::English;
    EXPECT_FALSE(Run());
    EXPECT_TRUE(testsupport::ScreenContains(spanish ? "[His caudal]" : "[ Flow Log ]"));
    const platform::IndexedImage shot = Screen();
    for (const Label& l : labels) {
      const std::string text = spanish ? l.spanish : l.english;
      const int y = 479 - l.dy;
      EXPECT_TRUE(Shows(shot, l.x, y, l.x + 8 * int(text.size()) - 1, y + 7, [&] {
        Text(l.x, y, 15, text);
      })) << text;
    }
    // The component's name in blue on yellow, cut to 11 characters.
    EXPECT_TRUE(Shows(shot, 84, 479 - 13, 175, 479 - 3, [&] {
      Box(84, 479 - 13, 175, 479 - 3, 14);
      Text(88, 479 - 12, 1, std::string(ComponentName(kWeight)).substr(0, 11));
    }));
  }
}

TEST_F(DistributionTest, TheAxisLabelsHaveTwoDecimalsCutToFiveCharacters) {
  struct Case {
    double deviation;
    const char *edge, *half;
  };
  const Case cases[] = {
      {5000, "5000.", "2500."},
      {10, "10.00", "5.00"},
      {123.456, "123.4", "61.73"},
      {0.001, "0.00", "0.00"},
  };
  LogShot(2.0, 2.1);
  for (const char* adapter : {"vga", "ega"}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(adapter) + " " + c.edge);
      SearchCriteria.Deviation = Real6(c.deviation);
      EXPECT_FALSE(Run("", {{"GRAPH_ADAPTER", adapter}}));
      const int maxX = g::GetMaxX(), y = g::GetMaxY() - 48;
      const std::string edge = c.edge, half = c.half;
      const platform::IndexedImage shot = Screen();
      EXPECT_TRUE(Shows(shot, 1, y, 100, y + 7, [&] { Text(3, y, 15, "-" + edge); }));
      EXPECT_TRUE(Shows(shot, maxX - 100, y, maxX - 1, y + 7, [&] {
        g::SetTextJustify(g::kRightText, g::kTopText);
        Text(maxX - 3, y, 15, edge);
      }));
      EXPECT_TRUE(Shows(shot, 110, y, 530, y + 7, [&] {
        g::SetTextJustify(g::kCenterText, g::kTopText);
        Text(maxX / 4, y, 15, "-" + half);
        Text(maxX / 2, y, 15, "0");
        Text(3 * (maxX / 4), y, 15, half);
      }));
    }
  }
}

TEST_F(DistributionTest, AveragesWithinAHalfOfTheLastDecimalShowNoData) {
  Restart({{"GRAPH_DUMP", ""}});
  ResetCriteria();
  testsupport::StartGraphics();
  struct Case {
    double average;  // the shown one; the total one is its negation
    const char *shown, *total;
  };
  const Case cases[] = {{0.00005, "no data", "no data"}, {-0.00005, "no data", "no data"},
                        {0.0, "no data", "no data"},     {0.0001, " 0.000", "-0.000"},
                        {-0.0002, "-0.000", " 0.000"},   {2.5, " 2.500", "-2.500"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.average);
    DeviationStats.ShownAverage = Real6(c.average);
    DeviationStats.TotalAverage = Real6(-c.average);
    ShowAverages();
    EXPECT_TRUE(Shows(Screen(), 373, 479 - 38, 440, 479 - 17, [&] {
      Box(373, 479 - 38, 440, 479 - 30, 14);
      Text(378, 479 - 37, 1, c.shown);
      Box(373, 479 - 26, 440, 479 - 17, 14);
      Text(378, 479 - 25, 1, c.total);
    }));
  }
}

TEST_F(DistributionTest, ThePassesShowBusyAndTheKeyLoopReady) {
  LogShot(2.0, 2.1);
  // Esc before the first file: the picture left by the stop is the one of the pass.
  EXPECT_TRUE(Run("Esc", {{"GRAPH_DUMP", "busy.png"}}));
  std::optional<platform::IndexedImage> busy = platform::ReadPng((workDir() / "busy.png").string());
  ASSERT_TRUE(busy.has_value());
  EXPECT_FALSE(Run());
  const platform::IndexedImage ready = Screen();
  EXPECT_TRUE(Shows(*busy, 5, 3, 639 - 3, 15, [] {
    Box(639 - 50, 3, 639 - 3, 15, 4);
    Box(5, 3, 87, 15, 4);
    Text(639 - 48, 5, 15, "Busy");
    Text(7, 5, 15, "ESC = Exit");
    g::SetColor(11);
    g::SetLineStyle(g::kDottedLn, 0, g::kNormWidth);
    for (int x : {159, 319, 477}) g::Line(x, 0, x, 429);
  }));
  EXPECT_TRUE(Shows(ready, 5, 3, 95, 44, [] {
    Box(5, 3, 95, 44, 2);
    Text(7, 5, 0, "ESC  = Exit");
    Text(7, 15, 0, "P    = Prnt");
    Text(7, 25, 0, "L    = Line");
    Text(7, 35, 0, "1..9 = Midl");
  }));
  EXPECT_TRUE(Shows(ready, 639 - 50, 3, 639 - 3, 15, [] {
    Box(639 - 50, 3, 639 - 3, 15, 2);
    Text(639 - 48, 5, 0, "Ready");
  }));
}

// ---- the print-out ----------------------------------------------------------------------

class PrintGraphTest : public testsupport::PcTest {
 protected:
  void Start(const char* adapter, const std::string& keys = "") {
    Restart({{"GRAPH_ADAPTER", adapter}, {"GRAPH_DUMP", ""}, {"PRINTER", ""}, {"KEYS", keys}});
    testsupport::StartGraphics();
    ASSERT_TRUE(Pc().graphics->Active());
  }
  const std::string& Printed() { return Pc().printer->Printed(); }
};

TEST_F(PrintGraphTest, AnAllBlackScreenPrintsEightyStripsOfZeroDots) {
  Start("vga");
  PrintGraph();
  ASSERT_EQ(Printed().size(), 77681u);
  const std::string head("\x1B\x4C\xC0\x03", 4), tail("\x1B\x41\x08\x1B\x32\r\n", 7);
  for (int s = 0; s < 80; ++s) {
    std::string strip = Printed().substr(s * 971, 971);
    ASSERT_EQ(strip.substr(0, 4), head);
    ASSERT_EQ(strip.substr(4, 960), std::string(960, '\0'));
    ASSERT_EQ(strip.substr(964), tail);
  }
  EXPECT_EQ(Printed().back(), '\x0C');
}

TEST_F(PrintGraphTest, AnEgaScreenHasMarginsAndTheTopPinIsTheStripsFirstColumn) {
  Start("ega");
  g::PutPixel(9, 0, 15);    // strip 2, second column, top row: the line's last pair
  g::PutPixel(16, 349, 1);  // strip 3, first column, bottom row: the first pair
  for (int x = 24; x < 32; ++x) g::PutPixel(x, 100, x % 2 ? 14 : 0);  // no dots
  PrintGraph();
  ASSERT_EQ(Printed().size(), 80u * 971 + 1);
  std::string strip2 = Printed().substr(971, 971), strip3 = Printed().substr(2 * 971, 971);
  EXPECT_EQ(strip2.substr(4, 130), std::string(130, '\0'));
  EXPECT_EQ(strip2.substr(4 + 130 + 698, 2), "\x40\x40");
  EXPECT_EQ(strip2.substr(4 + 130 + 700, 130), std::string(130, '\0'));
  EXPECT_EQ(strip3.substr(4 + 130, 2), "\x80\x80");
  EXPECT_EQ(Printed().substr(3 * 971 + 4, 960), std::string(960, '\0'));
}

TEST_F(PrintGraphTest, AKeyStopsThePrintAfterTheStripAndStaysWaiting) {
  Start("vga", "+15us x");
  PrintGraph();
  EXPECT_EQ(Printed().size(), 971u + 1);
  EXPECT_EQ(Printed().back(), '\x0C');
  EXPECT_TRUE(platform::kit::KeyPressed());
}

TEST_F(PrintGraphTest, ARefusingPrinterStopsThePrintWithATone) {
  Start("vga");
  Pc().printer->FailWrites(1);
  PrintGraph();
  EXPECT_EQ(Printed(), "\x0C");
  ASSERT_FALSE(Pc().speaker->Tones().empty());
  EXPECT_EQ(Pc().speaker->Tones().back().frequency, 3000);
}

}  // namespace
