#include "cycle/process_screen.h"

#include <algorithm>
#include <array>
#include <string>

#include "cycle/cycle_variables.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace cycle {

namespace {

using namespace platform::literals;
using platform::kit::FastWrite;
using services::VariantText;

// Which configuration switch a fixed text depends on.
enum class Shown : uint8_t {
  Always,
  TotalShots,         // byte 126
  MultiShot,          // byte 127
  Preset,             // byte 128
  RobotNumber,        // byte 202
  MouldTemperature,   // byte 203 or 204
  MouldTemperature1,  // byte 203
  MouldTemperature2,  // byte 204
  SpecialField,       // byte 205: the label is the configuration's own text
  Title,              // the configuration's screen title, centred on row 1
};

struct FixedText {
  uint8_t row;
  uint8_t column;
  VariantText text;
  Shown shown = Shown::Always;
  uint8_t attribute = kLabelAttr;
};

constexpr auto kDegreesC = "°C"_cp;
constexpr auto kTemperatureEn = "Temperature    °C"_cp;
constexpr auto kTemperatureEs = "Temperatura    °C"_cp;

const VariantText kTotalWeight = {"Total weight", "Peso total   "};
const VariantText kKg = {"Kg", "Kg"};
const VariantText kMould = {"Mould", "Molde"};
const VariantText kDegrees = {kDegreesC, kDegreesC};
const VariantText kOne = {"1", "1"};
const VariantText kTwo = {"2", "2"};
const VariantText kTotalTime = {"Total time", "T. total  "};
const VariantText kSeconds = {"Sec", "Seg"};
const VariantText kFlowLabel = {"Component flow gr/s", "Caudal comp.   gr/s"};
const VariantText kPressureLabel = {"Pressure       Bar", "Presion        Bar"};
const VariantText kPercentageLabel = {"Percentage     %", "Porcentaje     %"};
const VariantText kTemperatureLabel = {kTemperatureEn, kTemperatureEs};

// Rows 1 to 10, in the order they are drawn.
const FixedText kHeadTexts[] = {
    {1, 1, {"Time:", "Hora:"}, Shown::Always, kFrameAttr},
    {1, 65, {"Date:", "Dia :"}, Shown::Always, kFrameAttr},
    {1, 0, {}, Shown::Title, kTitleAttr},
    {3, 2, {"Position number", "Nunero hueco"}},
    {3, 23, {"Mould number", "Numero progra."}},
    {3, 49, {"Name", "Nomb"}},
    {4, 2, {"Total shot", "Total col."}, Shown::TotalShots},
    {4, 23, {"Mould shot", "Molde col."}},
    {4, 49, {"Preset", "Presel"}, Shown::Preset},
    {4, 65, {"Shot   of   ", "Colada  de  "}, Shown::MultiShot},
    {6, 2, {"SET Shot weight", "Peso colada SEL"}},
    {7, 2, {"IS  Shot weight", "Peso colada RE "}},
    {6, 31, kTotalWeight},
    {7, 31, kTotalWeight},
    {6, 57, {"Robot number", "Numero robot"}, Shown::RobotNumber},
    {7, 57, {}, Shown::SpecialField},
    {6, 25, kKg},
    {6, 51, kKg},
    {7, 25, kKg},
    {7, 51, kKg},
    {9, 57, kMould, Shown::MouldTemperature},
    {10, 57, kMould, Shown::MouldTemperature},
    {9, 77, kDegrees, Shown::MouldTemperature},
    {10, 77, kDegrees, Shown::MouldTemperature},
    {9, 63, kOne, Shown::MouldTemperature1},
    {10, 63, kOne, Shown::MouldTemperature1},
    {9, 70, kTwo, Shown::MouldTemperature2},
    {10, 70, kTwo, Shown::MouldTemperature2},
    {9, 2, {"SET Shot time", "T. colada SEL"}},
    {10, 2, {"IS  Shot time", "T. colada RE "}},
    {9, 31, kTotalTime},
    {10, 31, kTotalTime},
    {9, 25, kSeconds},
    {9, 51, kSeconds},
    {10, 25, kSeconds},
    {10, 51, kSeconds},
};

// The labels of the set-value rows (12 to 16) and the actual-value rows (18 to 22).
const FixedText kValueRowTexts[] = {
    {12, 2, {"Set values", "Valor SEL "}},
    {13, 2, kFlowLabel},
    {19, 2, kFlowLabel},
    {14, 2, kPressureLabel},
    {20, 2, kPressureLabel},
    {15, 2, kPercentageLabel},
    {21, 2, kPercentageLabel},
    {16, 2, kTemperatureLabel},
    {22, 2, kTemperatureLabel},
    {18, 2, {"Is values", "Valor RE "}},
};

// The key legend, rows 24 and 25 from column 40.
const VariantText kLegendLine1 = {"<ESC>    = Menu   <F3>  = Errorbuffer",
                                  "<ESC>    = Menu   <F3>  = Buffer alar"};
const VariantText kLegendLog = {"<CTRL L> = Log ", "<CTRL L> = Hist"};
const VariantText kLegendPlcPage = {"   <F4>  = PLC Displays", "   <F4>  = Pantalla PLC"};

constexpr int kDividerRows[] = {5, 8, 11, 17};
constexpr int kComponentNameRows[] = {12, 18};
constexpr int kStatusWidth = 39;
constexpr int kLegendColumn = 40;
constexpr int kLegendWidth = 40;
constexpr int kBarcodeLists = 4;
constexpr uint8_t kHighestBarcodeIndex = 20;
using platform::kit::kKeyEsc;

// A line of the screen put together without the heap (the idle loop writes the status line
// and the legend in every pass): its parts, then blanks up to a width. A text longer than
// the width is kept whole, up to 255 characters.
class ScreenLine {
 public:
  void Add(std::string_view text) {
    const std::size_t n = std::min(text.size(), cells_.size() - length_);
    std::copy_n(text.data(), n, cells_.data() + length_);
    length_ += n;
  }
  void PadTo(std::size_t width) {
    while (length_ < width && length_ < cells_.size()) cells_[length_++] = ' ';
  }
  std::string_view View() const { return {cells_.data(), length_}; }

 private:
  std::array<char, 255> cells_{};
  std::size_t length_ = 0;
};

// The clock and date texts last shown, worked out again only when the time moved on.
struct ShownTexts {
  int32_t clockSeconds = -1;
  std::string clock;
  uint8_t dateValid = 0;
  uint16_t dateDay = 0;
  std::string date;
};
platform::Global<ShownTexts> shownTexts;

bool IsShown(Shown shown) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  switch (shown) {
    case Shown::Always:
    case Shown::Title:
      return true;
    case Shown::TotalShots:
      return config.ShowTotalShotCounter != 0;
    case Shown::MultiShot:
      return config.MultiShotMoulds != 0;
    case Shown::Preset:
      return config.PresetCountersKept != 0;
    case Shown::RobotNumber:
      return config.ShowRobotNumber != 0;
    case Shown::MouldTemperature:
      return config.MouldTemperature1FromPlc != 0 || config.MouldTemperature2FromPlc != 0;
    case Shown::MouldTemperature1:
      return config.MouldTemperature1FromPlc != 0;
    case Shown::MouldTemperature2:
      return config.MouldTemperature2FromPlc != 0;
    case Shown::SpecialField:
      return config.ShowSpecialField != 0;
  }
  return false;
}

void DrawFixedText(const FixedText& t) {
  if (!IsShown(t.shown)) return;
  const services::ConfigRecordType& config = services::ConfigRecord;
  switch (t.shown) {
    case Shown::Title: {
      // Titles hold at most 40 characters, so the title starts in columns 20 to 40.
      std::string_view title = config.ScreenTitle.view();
      FastWrite(title, t.row, 40 - static_cast<int>(title.size()) / 2, t.attribute);
      break;
    }
    case Shown::SpecialField:
      FastWrite(config.SpecialFieldLabel.view(), t.row, t.column, t.attribute);
      break;
    default:
      FastWrite(t.text(), t.row, t.column, t.attribute);
      break;
  }
}

}  // namespace

void DrawProcessScreen() {
  using namespace platform::kit;
  Window(1, 1, 80, 25);
  TextAttr = kLabelAttr;
  ClrScr();
  DrawFrame(1, 2, 80, 23, FrameSet, kFrameAttr, "", kFrameAttr);
  for (int row : kDividerRows)
    services::DrawDividerLine(80, 1, static_cast<uint8_t>(row), kFrameAttr);
  for (const FixedText& t : kHeadTexts) DrawFixedText(t);
  // The names of the components whose flow is measured head their value columns; they are
  // written at the cursor, right-aligned in 8 columns.
  for (int row : kComponentNameRows) {
    for (int k = 1; k <= 6; ++k) {
      const services::ComponentConfig& component = services::ConfigRecord.Components[k];
      if (component.FlowMeasured == 0) continue;
      GotoXY(22 + 9 * (k - 1), row);
      std::string_view name = component.Name.view();
      Write(std::string(8 - name.size(), ' ') + std::string(name));
    }
  }
  for (const FixedText& t : kValueRowTexts) DrawFixedText(t);
}

void DrawVerticalDivider(uint8_t Len, uint8_t Col, uint8_t Row, uint8_t Attr) {
  using namespace platform::kit;
  // A divider has its two end pieces at least; a shorter one would put its bottom piece on
  // or above its top, so nothing is drawn.
  if (Len < 2) return;
  FastWrite("\xD1", Row, Col, Attr);
  FastWriteVert(std::string(Len - 2, '\xB3'), Row + 1, Col, Attr);
  FastWrite("\xCF", Row + Len - 1, Col, Attr);
}

void ProcessScreenHook() {}

void ShowClock() {
  using namespace platform::kit;
  // The idle loop shows the clock in every pass; the text changes once a second.
  ShownTexts& shown = *shownTexts;
  const int32_t now = CurrentTime();
  if (now != shown.clockSeconds) {
    shown.clockSeconds = now;
    shown.clock = TimeToTimeString("hh:mm:ss", now);
  }
  FastWrite(shown.clock, 1, 6, kFrameAttr);
}

void ShowDate() {
  using namespace platform::kit;
  ShownTexts& shown = *shownTexts;
  const uint16_t today = Today();
  if (shown.dateValid == 0 || today != shown.dateDay) {
    shown.dateValid = 1;
    shown.dateDay = today;
    shown.date = DateToDateString("dd/mm/yyyy", today);
  }
  FastWrite(shown.date, 1, 70, kFrameAttr);
}

void ShowStatusText(std::string_view Text) {
  if (services::ConfigRecord.StatusLineShown == 0) return;
  ScreenLine line;
  line.Add(Text);
  line.PadTo(kStatusWidth);
  FastWrite(line.View(), 25, 1, kStatusAttr);
}

void ShowKeyHelp(uint8_t Flag) {
  ScreenLine line1;
  ScreenLine line2;
  if (Flag == 1) {
    const services::ConfigRecordType& config = services::ConfigRecord;
    line1.Add(kLegendLine1());
    line2.Add(config.ControlLogOn != 0 ? kLegendLog() : std::string_view("               "));
    // The legend names the page whenever the setting is not 0; the key itself opens it only
    // for the value 1.
    if (config.PlcDisplayPage != 0) line2.Add(kLegendPlcPage());
  } else {
    line1.Add(" ");
    line2.Add(" ");
  }
  line1.PadTo(kLegendWidth);
  line2.PadTo(kLegendWidth);
  FastWrite(line1.View(), 24, kLegendColumn, kStatusAttr);
  FastWrite(line2.View(), 25, kLegendColumn, kStatusAttr);
}

void ShowBarcodeTexts() {
  // The line replaces the frame's top line.
  FastWrite(std::string(80, ' '), 2, 1, kLabelAttr);
  std::string line;
  for (int list = 1; list <= kBarcodeLists; ++list) {
    const uint8_t index = BarcodeIndices[list];
    if (index > kHighestBarcodeIndex) continue;
    line += services::BarcodeTextTable[list][index].view();
    if (list < kBarcodeLists) line += ' ';
  }
  FastWrite(line, 2, 1, kValueAttr);
}

void ClearActualShotFields() {
  const std::string blanks(7, ' ');
  FastWrite(blanks, 7, 18, kActualShotAttr);
  FastWrite(blanks, 10, 18, kActualShotAttr);
  // The totals run over the whole cycle: only its first shot starts them afresh.
  if (CurrentShot == 1) {
    FastWrite(blanks, 7, 44, kActualShotAttr);
    FastWrite(blanks, 10, 44, kActualShotAttr);
  }
}

void StuffEscapeKeys(int16_t N) {
  for (int16_t i = 0; i < N; ++i) platform::kit::PushKey(kKeyEsc);
}

}  // namespace cycle
