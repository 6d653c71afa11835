// The control-log page (Ctrl-L): the control-log files of "CTRLLOG\" in a pick list, the
// highest number (the newest cycle) first, each with its date, mould, shot counter, number
// of samples and the time of its first sample. Enter opens a file's samples as a table:
// the seconds since the first sample, then one group of channels at a time (Left and Right
// change the group): the flows of the flow-measured components, the pressures of the
// pressure-measured ones, the DAC values of the regulated ones and the four raw input bytes.
// Tab draws one channel of the group (keys 1 to 6) as a chart of 70 x 16 half blocks, from 0
// to the file's largest value of that channel. Esc goes back one level.
//
// A file that is not one control-log record of 21672 bytes is listed as damaged and does not
// open.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cycle/control_log_sampling.h"

namespace cycle {

// The groups of the sample table.
enum class ControlLogGroup : uint8_t { Flows, Pressures, DacValues, Inputs };
inline constexpr int kControlLogGroups = 4;

// The numbers of the control-log files present, highest first.
std::vector<int32_t> ControlLogFileNumbers();
// The list line of file n.
std::string ControlLogListLine(int32_t n);
// Reads file n whole; false when it is missing or not of one record's size.
bool ReadControlLogFile(int32_t n, ControlLogBufferType& buffer);

// The samples the table shows: the count written with the file, taken as 0..300; at 300 the
// last sample (300) too, which every sample past it overwrote.
int ControlLogRows(const ControlLogBufferType& buffer);
// The components (1..6) shown in a group, or for the inputs the input bytes (1..4).
std::vector<int> ControlLogChannels(ControlLogGroup group);
// The heading line and the line of one sample of the table.
std::string ControlLogHeading(ControlLogGroup group);
std::string ControlLogSampleLine(const ControlLogBufferType& buffer, int sample,
                                 ControlLogGroup group);
// The value of channel (the number of ControlLogChannels) in a sample.
double ControlLogValue(const ControlLogBufferType& buffer, int sample, ControlLogGroup group,
                       int channel);

// Chart geometry: 70 columns of 16 rows, two levels a row.
inline constexpr int kChartColumns = 70;
inline constexpr int kChartRows = 16;
// Draws the chart of one channel with its top-left cell at (row, column).
void DrawControlLogChart(const ControlLogBufferType& buffer, ControlLogGroup group, int channel,
                         int row, int column);

void ShowControlLogPage();

}  // namespace cycle
