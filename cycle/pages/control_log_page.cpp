/*
 * Builds the file list, the sample table and the channel chart of the control log on top of one
 * another, each with its own key loop. ShowControlLogPage holds the one record buffer and lends it
 * to ShowSamples, which lends it on to ShowChart. The pick lists fetch their lines through
 * callbacks that get just an item number, so the file lines, the open buffer and the current group
 * reach them through the shared page state, which must be set before a list runs. Table, heading
 * and chart all take their columns from ControlLogChannels and their length from ControlLogRows,
 * which keeps them in step.
 */
#include "cycle/pages/control_log_page.h"

#include <algorithm>
#include <memory>

#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace cycle {

namespace {

namespace dos = platform::dos;
namespace kit = platform::kit;
using services::VariantText;

constexpr std::string_view kFolder = "CTRLLOG\\";
constexpr std::string_view kPattern = "CTRLLOG\\*.CTL";
// A file must have exactly this size before its samples are taken as a record.
constexpr int32_t kRecordBytes = sizeof(ControlLogBufferType);

// The order of the members is the order of the initialisers below. groups is indexed by
// ControlLogGroup and inputs by the input channel less one, so a new group needs its text at the
// same place as its enum value.
struct ControlLogPageTexts {
  VariantText header;
  VariantText damaged;
  VariantText mould, shots, samples;
  VariantText seconds;
  VariantText groups[kControlLogGroups];
  VariantText inputs[4];
  VariantText largest;
  VariantText listKeys, tableKeys, chartKeys;
};
const ControlLogPageTexts kTexts = {
    {" Control log ", " Registro control "},
    {"damaged", "danado"},
    {"Mould", "Molde"},
    {"Shots", "Coladas"},
    {"Samples", "Muestras"},
    {"    Time s", "  Tiempo s"},
    {{" Flows g/s ", " Caudales g/s "},
     {" Pressures bar ", " Presiones bar "},
     {" DAC values ", " Valores DAC "},
     {" Inputs ", " Entradas "}},
    {{"Flow 1", "Caudal 1"}, {"Flow 2", "Caudal 2"}, {"I/O 1", "E/S 1"}, {"I/O 2", "E/S 2"}},
    {"Largest value ", "Valor maximo "},
    {"Enter = samples   Esc = back", "Enter = muestras   Esc = volver"},
    {"Left/Right = group   Tab = chart   Esc = back",
     "Izq./Der. = grupo   Tab = grafico   Esc = volver"},
    {"1..6 = channel   Esc = back", "1..6 = canal   Esc = volver"},
};

constexpr uint8_t kWindowAttr = 0x1F, kFrameAttr = 0x1E, kHeadingAttr = 0x1E, kChartAttr = 0x1A;
// Six channels after the time take 10 + 6 * 9 = 64 characters, which fits the 76 that PutLine
// writes.
constexpr int kColumnWidth = 9;
constexpr int kTimeWidth = 10;

// Pick-list commands of the table.
constexpr uint8_t kCommandLeft = 10, kCommandRight = 11, kCommandChart = 12;

// The half blocks of the chart.
constexpr char kFullBlock = '\xDB', kLowerHalf = '\xDC';

// The line is built once when the page opens, so scrolling through the list does not go back to
// the disk.
struct ListedFile {
  int32_t number;
  std::string line;
};

// buffer is borrowed from ShowControlLogPage and is set only while ShowSamples runs; at null
// SampleItem gives empty lines.
struct ControlLogPageState {
  std::vector<ListedFile> files;
  const ControlLogBufferType* buffer = nullptr;
  ControlLogGroup group = ControlLogGroup::Flows;
};
platform::Global<ControlLogPageState> page;

// The number of a control-log file name: the digits before ".CTL"; -1 for another name.
int32_t NumberOfName(const std::string& name) {
  const std::size_t dot = name.find('.');
  // At most 8 digits pass, so the largest number is 99999999 and the sum below cannot overflow an
  // int32_t. The comparison is exact: a lower-case extension or a second dot rejects the name.
  if (dot == 0 || dot == std::string::npos || dot > 8 || name.substr(dot) != ".CTL") return -1;
  int32_t n = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

std::string FileName(int32_t n) {
  return std::string(kFolder) + platform::IntStr(n) + ".CTL";
}

// Size and time stamp of a file through the directory search; false when it is missing.
bool StampOf(int32_t n, int32_t& size, int32_t& time) {
  dos::SearchRec s;
  dos::FindFirst(FileName(n), dos::kArchive | dos::kReadOnly, s);
  // DosError is shared by the directory calls, so it is tested before anything else can change it.
  if (dos::DosError != 0) return false;
  size = s.size;
  time = s.time;
  return true;
}

// Reads `count` samples from the start of the file.
bool ReadSamples(int32_t n, ControlLogSample* samples, uint32_t count) {
  dos::QuietIO quiet;
  dos::File f;
  dos::Assign(f, FileName(n));
  const uint8_t savedMode = dos::FileMode;
  // Mode 0 opens for reading only, which also suits the read-only files that the directory
  // searches admit. The mode is global to the program, so it is put back right after Reset, before
  // the early return.
  dos::FileMode = 0;
  // The record size is one sample, so BlockRead below counts in samples and not in bytes.
  dos::Reset(f, sizeof(ControlLogSample));
  dos::FileMode = savedMode;
  if (dos::IOResult() != 0) return false;
  uint32_t read = 0;
  dos::BlockRead(f, samples, count, &read);
  // A short read is a failure too: `read` then stays below `count` although no I/O error need be
  // pending.
  const bool ok = dos::IOResult() == 0 && read == count;
  dos::Close(f);
  // Reading IOResult clears it, so an error of the close is not left for the next file operation
  // to find.
  dos::IOResult();
  return ok;
}

// Counted in 64 bits: the times of a damaged file may lie anywhere in their 32.
int64_t MsAfterFirst(const ControlLogBufferType& b, int sample) {
  int64_t ms = int64_t{b.Samples[sample].Time} - b.Samples[0].Time;
  // For example a first sample at 86399500 ms and a later one at 200 ms differ by -86399300; with
  // the day of 86400000 added that is 700 ms.
  if (ms < 0) ms += kit::kSecondsPerDay * 1000;  // the cycle ran across midnight
  return ms;
}

// Pads on the left only. A text longer than the width is kept whole and pushes the following
// columns to the right.
std::string Right(std::string text, int width) {
  if (static_cast<int>(text.size()) < width) text.insert(0, width - text.size(), ' ');
  return text;
}

std::string Hex2(uint8_t b) {
  static const char kDigits[] = "0123456789ABCDEF";
  return std::string{kDigits[b >> 4], kDigits[b & 0x0F], 'h'};
}

// ---- pick-list items --------------------------------------------------------------------

std::string FileItem(uint16_t item) {
  const auto& files = page->files;
  return item < files.size() ? files[item].line : std::string();
}

std::string SampleItem(uint16_t item) {
  return page->buffer ? ControlLogSampleLine(*page->buffer, item, page->group) : std::string();
}

void PutLine(int row, const std::string& text, uint8_t attr = kWindowAttr) {
  std::string line = text;
  // The resize both pads and cuts, so a new line wipes out a longer one written to the same row
  // before.
  line.resize(76, ' ');
  kit::FastWrite(line, row, 3, attr);
}

// ---- the chart --------------------------------------------------------------------------

void ShowChart(const ControlLogBufferType& b, ControlLogGroup group) {
  const std::vector<int> channels = ControlLogChannels(group);
  // Happens when no component is configured for the group. Without this return channels[channel -
  // 1] below would read from an empty vector.
  if (channels.empty()) return;
  kit::WindowPtr w = kit::MakeWindow(3, 2, 78, 24, true, true, true, kWindowAttr, kFrameAttr,
                                     kHeadingAttr, kTexts.groups[int(group)]());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  // The position in the channel list, counted from 1, and not a component number. It stays valid
  // because the key handling below accepts only positions within the list.
  int channel = 1;
  for (;;) {
    const int rows = ControlLogRows(b);
    double largest = 0;
    for (int s = 0; s < rows; ++s)
      largest = std::max(largest, ControlLogValue(b, s, group, channel));
    // The component or input number behind the position: with components 2 and 5 in the group, key
    // 2 selects position 2 and so component 5.
    const int which = channels[channel - 1];
    const std::string name = group == ControlLogGroup::Inputs
                                 ? std::string(kTexts.inputs[which - 1]())
                                 : services::ConfigRecord.Components[which].Name.str();
    // The blanks at the end cover what a longer name or value of the previous channel left on the
    // row.
    kit::FastWrite(Right(std::to_string(channel), 2) + "  " + name + "   " +
                       std::string(kTexts.largest()) +
                       platform::RealStr(platform::Real6(largest), 0,
                                         group == ControlLogGroup::Flows ? 1 : 0) +
                       "      ",
                   3, 5, kHeadingAttr);
    DrawControlLogChart(b, group, channel, 5, 6);
    kit::FastWrite(std::string(kTexts.chartKeys()), 23, 5, kHeadingAttr);
    const uint16_t key = kit::ReadKeyWord();
    if (key == kit::kKeyEsc) break;
    // The low byte of the key word is its character. A key that is no digit gives a number outside
    // the range below, so the same channel is drawn again.
    const int chosen = (key & 0xFF) - '0';
    if (chosen >= 1 && chosen <= static_cast<int>(channels.size())) channel = chosen;
  }
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

// ---- the sample table -------------------------------------------------------------------

void ShowSamples(const ControlLogBufferType& b) {
  // Buffer and group must be in place before the list runs, because SampleItem reads both. Each
  // file opens with the flows.
  page->buffer = &b;
  page->group = ControlLogGroup::Flows;
  kit::PickList list = kit::NewPickList(SampleItem, 0, static_cast<uint16_t>(ControlLogRows(b)), 2,
                                        4, 79, 23, "", {});
  kit::AddPickCommand(list, kit::kKeyLeft, kCommandLeft);
  kit::AddPickCommand(list, kit::kKeyRight, kCommandRight);
  kit::AddPickCommand(list, kit::kKeyTab, kCommandChart);
  // Every pass writes the header and heading for the current group and runs the same list again.
  // Enter has no action here and simply starts another pass; any command not handled leaves the
  // table.
  for (;;) {
    const ControlLogGroup group = page->group;
    list.header = std::string(kTexts.groups[int(group)]());
    PutLine(3, " " + ControlLogHeading(group), kHeadingAttr);
    PutLine(24, std::string(kTexts.tableKeys()), kHeadingAttr);
    const uint8_t command = kit::RunPickList(list);
    // Going left adds 3 instead of subtracting 1, so the remainder is never taken of a negative
    // number: from Flows (0), (0 + 3) % 4 gives Inputs (3).
    if (command == kCommandLeft)
      page->group = ControlLogGroup((int(group) + kControlLogGroups - 1) % kControlLogGroups);
    else if (command == kCommandRight)
      page->group = ControlLogGroup((int(group) + 1) % kControlLogGroups);
    else if (command == kCommandChart)
      ShowChart(b, group);
    else if (command == kit::kPickSelect)
      continue;
    else
      break;
  }
  // The page state outlives the caller's buffer, so the pointer must not stay behind when the
  // table closes.
  page->buffer = nullptr;
}

}  // namespace

std::vector<int32_t> ControlLogFileNumbers() {
  std::vector<int32_t> numbers;
  dos::SearchRec s;
  // A folder without matching files sets DosError on the first search, and the result is then an
  // empty list.
  for (dos::FindFirst(kPattern, dos::kArchive | dos::kReadOnly, s); dos::DosError == 0;
       dos::FindNext(s)) {
    const int32_t n = NumberOfName(s.name);
    if (n >= 0) numbers.push_back(n);
  }
  // The directory search promises no order by number, so the order of the list comes from this
  // sort.
  std::sort(numbers.begin(), numbers.end(), std::greater<>());
  return numbers;
}

std::string ControlLogListLine(int32_t n) {
  int32_t size = 0, time = 0;
  const bool found = StampOf(n, size, time);
  std::string line = Right(platform::IntStr(n), 7) + "  ";
  if (found) {
    // The date and hour come from the directory's time stamp, because the samples carry only a
    // time of day.
    const platform::DateTime t = dos::UnpackTime(time);
    const kit::DayNumber day = kit::DMYtoDate(t.day, t.month, t.year);
    line += kit::DateToDateString("dd/mm/yyyy", day) + " " +
            kit::TimeToTimeString("hh:mm", kit::HMStoTime(t.hour, t.minute, 0)) + "  ";
  }
  // Three samples are enough for the line: CycleInfo of samples 0, 1 and 2 holds the count, the
  // mould and the shot counter. The test stops at its first failure, so a missing file or one of
  // the wrong size is not opened.
  ControlLogSample first[3];
  if (!found || size != kRecordBytes || !ReadSamples(n, first, 3))
    return line + std::string(kTexts.damaged());
  // The count comes from the file and may be anything: -5 is shown as 0 and 999 as 300.
  const int32_t count = std::clamp<int32_t>(first[0].CycleInfo, 0, kLastControlLogSample);
  line += std::string(kTexts.mould()) + platform::IntStr(first[1].CycleInfo, 5) + "  " +
          std::string(kTexts.shots()) + platform::IntStr(first[2].CycleInfo, 7) + "  " +
          std::string(kTexts.samples()) + platform::IntStr(count, 4);
  // With no samples counted, the time in sample 0 has no meaning and is left out.
  if (count > 0) line += "  " + kit::TimeToTimeString("hh:mm:ss", first[0].Time / 1000);
  return line;
}

// Looks at the size afresh, since the file may have changed after it was listed. When the read
// itself fails, the buffer may already hold part of the file, so it must not be used after false.
bool ReadControlLogFile(int32_t n, ControlLogBufferType& buffer) {
  int32_t size = 0, time = 0;
  if (!StampOf(n, size, time) || size != kRecordBytes) return false;
  return ReadSamples(n, &buffer.Samples[0], kLastControlLogSample + 1);
}

int ControlLogRows(const ControlLogBufferType& buffer) {
  const int32_t count = std::clamp<int32_t>(buffer.Samples[0].CycleInfo, 0, kLastControlLogSample);
  // A count of 120 gives the rows of samples 0 to 119, a count of 300 gives 301 rows, samples 0 to
  // 300.
  return count == kLastControlLogSample ? count + 1 : count;
}

// Uses the configuration in force now and nothing from the file, so an older file is shown with
// the channels of today's configuration. The result is in ascending order and may be empty, except
// for the inputs.
std::vector<int> ControlLogChannels(ControlLogGroup group) {
  std::vector<int> channels;
  if (group == ControlLogGroup::Inputs) return {1, 2, 3, 4};
  for (int k = 1; k <= 6; ++k) {
    const services::ComponentConfig& c = services::ConfigRecord.Components[k];
    const uint8_t shown = group == ControlLogGroup::Flows       ? c.FlowMeasured
                          : group == ControlLogGroup::Pressures ? c.PressureMeasured
                                                                : c.Regulated;
    if (shown != 0) channels.push_back(k);
  }
  return channels;
}

// Lines up with ControlLogSampleLine because both go through the same channel list with the same
// column width, and the seconds text is 10 characters long like kTimeWidth. These must change
// together.
std::string ControlLogHeading(ControlLogGroup group) {
  std::string line = std::string(kTexts.seconds());
  for (int ch : ControlLogChannels(group))
    line +=
        Right(group == ControlLogGroup::Inputs ? std::string(kTexts.inputs[ch - 1]())
                                               : services::ConfigRecord.Components[ch].Name.str(),
              kColumnWidth);
  return line;
}

double ControlLogValue(const ControlLogBufferType& buffer, int sample, ControlLogGroup group,
                       int channel) {
  const std::vector<int> channels = ControlLogChannels(group);
  // A channel outside the list counts as 0, so callers get a flat chart and not a read past the
  // vector.
  if (channel < 1 || channel > static_cast<int>(channels.size())) return 0;
  const int k = channels[channel - 1];
  const ControlLogSample& s = buffer.Samples[sample];
  switch (group) {
    case ControlLogGroup::Flows:
      return s.Flow[k].ToDouble();
    case ControlLogGroup::Pressures:
      return s.Pressure[k];
    case ControlLogGroup::DacValues:
      return s.DacValue[k];
    case ControlLogGroup::Inputs:
      break;
  }
  // The order must match the input texts: flow cards 1 and 2, then I/O cards 1 and 2.
  const uint8_t inputs[4] = {s.FlowCard1Input, s.FlowCard2Input, s.IoCard1Input, s.IoCard2Input};
  return inputs[k - 1];
}

std::string ControlLogSampleLine(const ControlLogBufferType& buffer, int sample,
                                 ControlLogGroup group) {
  const int64_t ms = MsAfterFirst(buffer, sample);
  // Two decimals, cut and not rounded: 12345 ms gives 12, then 345 / 100 = 3, then 45 / 10 = 4, so
  // "12.34".
  std::string line = Right(platform::IntStr(ms / 1000) + "." + platform::IntStr(ms % 1000 / 100) +
                               platform::IntStr(ms % 100 / 10),
                           kTimeWidth);
  const ControlLogSample& s = buffer.Samples[sample];
  for (int k : ControlLogChannels(group)) {
    switch (group) {
      case ControlLogGroup::Flows:
        line += platform::RealStr(s.Flow[k], kColumnWidth, 1);
        break;
      case ControlLogGroup::Pressures:
        line += platform::IntStr(s.Pressure[k], kColumnWidth);
        break;
      case ControlLogGroup::DacValues:
        line += platform::IntStr(s.DacValue[k], kColumnWidth);
        break;
      case ControlLogGroup::Inputs:
        // k may stand for the channel position here because the input list is 1, 2, 3, 4. For the
        // other groups k is a component number, and the two can differ.
        line += Right(Hex2(static_cast<uint8_t>(ControlLogValue(buffer, sample, group, k))),
                      kColumnWidth);
        break;
    }
  }
  return line;
}

void DrawControlLogChart(const ControlLogBufferType& buffer, ControlLogGroup group, int channel,
                         int row, int column) {
  const int rows = ControlLogRows(buffer);
  // Starts at 0, so a channel with no positive value leaves the chart empty instead of being
  // scaled by a negative number.
  double largest = 0;
  for (int s = 0; s < rows; ++s)
    largest = std::max(largest, ControlLogValue(buffer, s, group, channel));
  constexpr int kLevels = 2 * kChartRows;
  for (int c = 0; c < kChartColumns; ++c) {
    // More samples than columns: each column shows the sample at its share of the file.
    const int sample = rows <= kChartColumns ? c : c * rows / kChartColumns;
    int level = 0;
    // Also keeps the division below from dividing by zero.
    if (sample < rows && largest > 0) {
      const double v = std::max(0.0, ControlLogValue(buffer, sample, group, channel));
      // Rounded to the nearest of 32 levels: half the largest value gives 16. A value below 1/64
      // of the largest rounds to 0 and shows nothing.
      level = std::clamp(static_cast<int>(v * kLevels / largest + 0.5), 0, kLevels);
    }
    for (int r = 0; r < kChartRows; ++r) {
      const int fromBottom = kChartRows - 1 - r;
      // At level 5 the two bottom rows are full (5 >= 2 and 5 >= 4), the third is a lower half (5
      // == 2 * 2 + 1) and the rows above are blank. Blank cells are written too, which erases the
      // chart of the previous channel.
      const char cell = level >= 2 * (fromBottom + 1) ? kFullBlock
                        : level == 2 * fromBottom + 1 ? kLowerHalf
                                                      : ' ';
      kit::FastWrite(std::string(1, cell), row + r, column + c, kChartAttr);
    }
  }
}

void ShowControlLogPage() {
  kit::WindowPtr w = kit::MakeWindow(1, 1, 80, 25, true, true, true, kWindowAttr, kFrameAttr,
                                     kHeadingAttr, kTexts.header());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::HiddenCursor();
  // One record is 21672 bytes, so it lives on the heap; each opened file overwrites the one
  // before.
  auto buffer = std::make_unique<ControlLogBufferType>();
  page->files.clear();
  // Every file is looked up and its first samples read here, once. Files written while the page is
  // open do not appear until it is opened again.
  for (int32_t n : ControlLogFileNumbers()) page->files.push_back({n, ControlLogListLine(n)});
  kit::PickList list = kit::NewPickList(FileItem, 0, static_cast<uint16_t>(page->files.size()), 2,
                                        3, 79, 23, "", {});
  for (;;) {
    // Written again on each pass because ShowSamples puts its own key line on the same row.
    PutLine(24, std::string(kTexts.listKeys()), kHeadingAttr);
    if (kit::RunPickList(list) != kit::kPickSelect) break;
    if (!ReadControlLogFile(page->files[list.choice].number, *buffer)) {
      services::Beep(440, 200);  // damaged: not opened
      continue;
    }
    ShowSamples(*buffer);
  }
  page->files.clear();
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

}  // namespace cycle
