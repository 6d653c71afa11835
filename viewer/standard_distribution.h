// The deviation run started with F9 on the search form. For every shot of the selected day
// files that passes the filters, the deviation of the chosen measured value from its set
// value in percent is counted in a histogram of one bar per screen column, drawn live on the
// graphics screen while the files are read. A first pass builds the histogram, the counts,
// sums and averages, a second pass the squared differences from the first pass's averages,
// which give the population standard deviations. Both are kept for all selected shots
// ("total") and for those whose column lies on the plot ("shown"). After the passes the
// operator prints the graph (P), draws the mean and deviation lines (L) or a moving-average
// curve (1..9), and leaves with Esc.
//
// The plot fills the screen down to its base line 50 rows above the bottom; the rows below
// hold the legend. Column x shows the deviation (x - h) / h * PlotRange percent, h half the
// screen's width: a deviation of -PlotRange lands in column 0, which is never counted.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/real6.h"

namespace viewer {

struct DeviationStatsRecord {
  platform::Real6 ShownSum;  // the deviations whose column lies in 1..639
  int32_t ShownCount = 0;
  platform::Real6 ShownAverage;
  platform::Real6 TotalSum;  // all selected shots
  int32_t TotalCount = 0;
  platform::Real6 TotalAverage;
  platform::Real6 YFactor;    // pixels per counted shot of a column
  platform::Real6 PlotRange;  // deviation in percent at the plot's edges
  platform::Real6 ShownSD, TotalSD;
  platform::Real6 ShownSquareSum, TotalSquareSum;  // second pass
};

extern DeviationStatsRecord& DeviationStats;
using HistogramCountsType = platform::Array<int32_t, 0, 639>;
extern HistogramCountsType& HistogramCounts;

// Runs the statistics over the selected day files and returns to the form; a graphics
// adapter that cannot be started ends the program (exit code 1).
void RunStandardDistribution();

// The chosen measured value (criteria Component) of the run's record, at least 0.01.
platform::Real6 ActualValue();
platform::Real6 ReferenceValue();

void ShowBusy();
void ShowReadyKeys();
// YFactor less 20 %, shown in its box.
void ShrinkYFactor();
void RedrawHistogram();
void ShowAverages();
void ShowStdDevs();
void DrawMeanLines();
// The average count of the columns x - n .. x + n that lie in 1..639; 0 when none does.
platform::Real6 WindowAverage(int16_t x, int16_t n);
void DrawSmoothedCurve(uint8_t n);
// Prints the graphics screen on LPT1, turned by 90 degrees, in strips of eight columns.
void PrintGraph();
// The pixel prints as a dot: neither black nor yellow.
bool PixelSet(int16_t x, int16_t y);

}  // namespace viewer
