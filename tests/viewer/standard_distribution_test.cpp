// The deviation run: its statistics over day files the collector's writer filled, worked by
// hand; the pixels of the plot, the legend and the status boxes; the keys after the passes;
// the refusals, the skipped records and files, the graphics start-up failures; the print
// stream of the graph.
#include "viewer/standard_distribution.h"

#include <gtest/gtest.h>

#include <cmath>

#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/graph/graph.h"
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
  bool Run(const std::string& keys = "") {
    services::Variant variant = services::ProgramVariant;
    SearchCriteriaRecord criteria = SearchCriteria;
    Restart({{"KEYS", keys}, {"GRAPH_DUMP", ""}});
    services::ProgramVariant = variant;
    SearchCriteria = criteria;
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
