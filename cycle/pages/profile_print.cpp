/*
 * Turns one shot log record into a block of printed lines, with a heading, the set and actual
 * rows, and then the alarm and warning codes. The configuration decides which component and mould
 * rows appear, and the log's column table supplies their labels. Rows are built as fixed-width
 * text, so the two value columns line up under their headings. Each line goes out through
 * PrintLine, and the first failure returns false at once, leaving the rest of the block and the
 * closing FinishPage undone.
 */
#include "cycle/pages/profile_print.h"

#include <string>
#include <string_view>

#include "cycle/printer_output.h"
#include "platform/kit/datetime.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/variant.h"

namespace cycle {

namespace {

using platform::IntStr;
using platform::Real6;
using platform::RealStr;
using services::VariantText;

const VariantText kProfileShot = {"Profile shot ", "Perfil colada "};
const VariantText kProfileTotal = {"Profile total", "Perfil total"};
const VariantText kMould = {"Mould ", "Molde "};
const VariantText kPosition = {"Position ", "Posicion "};
const VariantText kShotCounter = {"   Shot counter ", "   Contador col. "};
const VariantText kPresetCounter = {"   Preset counter ", "   Contador pres. "};
const VariantText kSet = {"SET", "SEL"};
const VariantText kActual = {"IS", "RE"};
const VariantText kAlarms = {"Alarms  :", "Alarmas :"};
const VariantText kWarnings = {"Warnings:", "Avisos  :"};

// Column-table entries of the set values, whose headings name the rows.
constexpr int kSetWeight = 8;
constexpr int kSetTime = 9;
// Components count from 1, so each base marked "+ component" is one below its first entry: flow of
// component 1 is entry 10 and of component 6 entry 15, after which percentage starts at 16. That
// is why this base may equal kSetTime.
constexpr int kSetFlow = 9;          // + component
constexpr int kSetPercentage = 15;   // + component
constexpr int kSetPressure = 21;     // + component
constexpr int kSetTemperature = 27;  // + component
constexpr int kSetMould1 = 35;
constexpr int kSetMould2 = 36;

constexpr int kLabelWidth = 24;
constexpr int kValueWidth = 12;

// The row label: the second and third heading line of the column ("Flow comp1  Gr/S").
std::string Label(int entry) {
  const LogColumn& c = LogColumnTable()[entry];
  std::string text = std::string(c.Heading2.view()) + " " + std::string(c.Heading3.view());
  std::string label;
  // Leading and repeated blanks are dropped, because the heading parts may carry padding of their
  // own that would show as gaps in the label.
  for (char ch : text)
    if (ch != ' ' || (!label.empty() && label.back() != ' ')) label += ch;
  while (!label.empty() && label.back() == ' ') label.pop_back();
  // Pads a short label and cuts a long one, so the value columns start at the same place in every
  // row.
  label.resize(kLabelWidth, ' ');
  return label;
}

// Both values must arrive already padded to kValueWidth; nothing is aligned here.
bool Row(int setEntry, const std::string& set, const std::string& actual) {
  return PrintLine(Label(setEntry) + set + actual);
}
bool RealRow(int setEntry, const Real6& set, const Real6& actual, int decimals) {
  return Row(setEntry, RealStr(set, kValueWidth, decimals), RealStr(actual, kValueWidth, decimals));
}

// Lists the set bits as codes counted from 1, lowest bit of the first byte first. Bit 1 of bits[1]
// is bit 9 and prints as " 10"; with no bit set the line ends in " -".
std::string Codes(std::string_view title, const uint8_t* bits, int bytes) {
  std::string line(title);
  bool any = false;
  for (int bit = 0; bit < bytes * 8; ++bit) {
    if (!(bits[bit / 8] & (1u << (bit % 8)))) continue;
    line += " " + IntStr(bit + 1);
    any = true;
  }
  if (!any) line += " -";
  return line;
}

}  // namespace

bool PrintProfile(uint8_t n) {
  // The range is checked before n is used as an index into ShotRecords.
  if (n < 1 || n > kTotalRecordShot) return false;
  return PrintProfileRecord(ShotRecords[n]);
}

bool PrintProfileRecord(const ShotLogRecord& Rec) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  // Only the low four bits hold the shot number: a status byte of 0x32 prints as shot 2, and 0x24
  // gives 4, the total record.
  const uint8_t shot = Rec.StatusByte & 0x0F;
  std::string title = shot == kTotalRecordShot ? std::string(kProfileTotal())
                                               : std::string(kProfileShot()) + IntStr(shot);
  if (!PrintLine(title)) return false;
  if (!PrintLine(std::string(kMould()) + IntStr(Rec.MouldNumber, 4) + "  " +
                 std::string(Rec.MouldName.view()) + "  " +
                 platform::kit::DateToDateString("dd/mm/yyyy", Rec.RecordDate) + "  " +
                 platform::kit::TimeToTimeString("hh:mm:ss", Rec.RecordTime)))
    return false;
  if (!PrintLine(std::string(kPosition()) + IntStr(Rec.PositionNumber, 4) +
                 std::string(kShotCounter()) + IntStr(Rec.MouldShotCounter) +
                 std::string(kPresetCounter()) + IntStr(Rec.PresetCounter)))
    return false;
  std::string heading(kLabelWidth, ' ');
  std::string set(kSet()), actual(kActual());
  // The subtraction is unsigned, so a heading word must not be longer than kValueWidth. "SET" gets
  // 9 blanks in front and ends where the values below it end.
  heading += std::string(kValueWidth - set.size(), ' ') + set;
  heading += std::string(kValueWidth - actual.size(), ' ') + actual;
  if (!PrintLine(heading)) return false;

  if (!RealRow(kSetWeight, Rec.Set.ShotWeight, Rec.Actual.ShotWeight, 3)) return false;
  if (!RealRow(kSetTime, Rec.Set.ShotTime, Rec.Actual.ShotTime, 2)) return false;
  for (int k = 1; k <= 6; ++k) {
    const services::ComponentConfig& component = config.Components[k];
    if (component.FlowMeasured) {
      if (!RealRow(kSetFlow + k, Rec.Set.Flow[k], Rec.Actual.Flow[k], 1)) return false;
      if (!RealRow(kSetPercentage + k, Rec.Set.Percentage[k], Rec.Actual.Percentage[k], 1))
        return false;
    }
    // The row is printed only when the measurement is configured; an unmeasured value skips the
    // row without counting as a failure.
    if (component.PressureMeasured &&
        !Row(kSetPressure + k, IntStr(Rec.Set.Pressure[k], kValueWidth),
             IntStr(Rec.Actual.Pressure[k], kValueWidth)))
      return false;
    if (component.TemperatureMeasured &&
        !RealRow(kSetTemperature + k, Rec.Set.Temperature[k], Rec.Actual.Temperature[k], 1))
      return false;
  }
  if (config.MouldTemperature1FromPlc &&
      !RealRow(kSetMould1, Rec.SetMouldTemperature1, Rec.ActualMouldTemperature1, 1))
    return false;
  if (config.MouldTemperature2FromPlc &&
      !RealRow(kSetMould2, Rec.SetMouldTemperature2, Rec.ActualMouldTemperature2, 1))
    return false;

  uint8_t alarms[8];
  for (int i = 0; i < 8; ++i) alarms[i] = Rec.AlarmSet[i];
  if (!PrintLine(Codes(kAlarms(), alarms, 8))) return false;
  // A warning bit stands for its lowest code (bit b: code b + 1).
  uint8_t warnings[4];
  const uint32_t set32 = Rec.LoggedWarningSet;
  // The lowest byte goes first, to match the bit order Codes expects: bit 9 of the set lands in
  // warnings[1] as bit 1 and prints as code 10.
  for (int i = 0; i < 4; ++i) warnings[i] = static_cast<uint8_t>(set32 >> (8 * i));
  if (!PrintLine(Codes(kWarnings(), warnings, 4))) return false;
  return FinishPage();
}

}  // namespace cycle
