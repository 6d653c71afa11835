/*
 * Collects the warnings of the judged shots and shows them in one window when the machine
 * acknowledges. ReportShotWarnings fills one report per shot, writes a note on the screen and
 * raises output 3; WarningIdleCall later turns each set bit back into its codes and texts, then
 * lowers the output and empties the reports. Between the two calls the reports array holds all
 * that the window will show.
 */
#include "cycle/warning_unit.h"

#include <bit>
#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/error_buffer_unit.h"
#include "machine/flow_cards.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;

namespace {

struct WarningUnitState {
  platform::Array<ShotWarningReport, 1, 4> reports;
};
platform::Global<WarningUnitState> warnings;

struct WarningUnitTexts {
  services::VariantText header;
  services::VariantText note;
  services::VariantText shot;
  services::VariantText total;
  services::VariantText mould;
  services::VariantText noText;
};
const WarningUnitTexts kTexts = {
    {" Warnings ", " Avisos "}, {"Warnings shot ", "Avisos disp. "},
    {"Shot ", "Disparo "},      {"Total ", "Total   "},
    {"  Mould ", "  Molde "},   {"(no text)", "(sin texto)"},
};

// Every code that is raised as a warning.
constexpr uint8_t kWarningCodes[] = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                                     16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30,
                                     31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 47, 52, 58, 59};

constexpr int kNoteRow = 24, kNoteColumn = 20, kNoteWidth = 20;
constexpr uint8_t kNoteAttr = 0x0C;
constexpr int kLeft = 8, kTop = 4, kRight = 73, kBottom = 21;
// 73 - 8 - 3 = 62 characters; written from column 10 they end at column 71, clear of the frame at
// 73.
constexpr int kTextWidth = kRight - kLeft - 3;
constexpr uint8_t kWindowAttr = 0x4F, kFrameAttr = 0x4E;
constexpr unsigned kHoldPollMs = 50;
constexpr unsigned kMostHoldMs = 10000;

// Padding to the full width wipes what a longer note left behind, and an empty text clears the
// field. "Warnings shot 2: 5" has 18 characters and gets two blanks.
void WriteNote(const std::string& text) {
  std::string shown = text.substr(0, kNoteWidth);
  shown.resize(kNoteWidth, ' ');
  kit::FastWrite(shown, kNoteRow, kNoteColumn, kNoteAttr);
}

}  // namespace

platform::Array<ShotWarningReport, 1, 4>& ShotWarningReports = warnings->reports;

// The bit must be 0 to 31, the range the shift allows. A bit that no code uses gives an empty
// list.
std::vector<uint8_t> WarningCodesOfBit(int bit) {
  std::vector<uint8_t> codes;
  for (uint8_t code : kWarningCodes)
    if (WarningBit(code) == uint32_t(1) << bit) codes.push_back(code);
  return codes;
}

void WarningUnitStart(uint8_t) {
  ShotWarningReports = {};
}

// A second report for the same shot replaces the first. The set isn't tested here: even an empty
// one marks the report present and raises the output.
void ReportShotWarnings(uint8_t Shot) {
  ShotWarningReport& r = ShotWarningReports[Shot];
  r.Present = true;
  r.Warnings = LoggedWarningSet;
  r.Mould = CurrentMould;
  r.Day = kit::Today();
  r.Seconds = kit::CurrentTime();
  // The note counts bits, not codes: bit 4 alone counts as 1, yet the window lists both 5 and 37
  // for it.
  WriteNote(std::string(kTexts.note()) + platform::IntStr(Shot) + ": " +
            platform::IntStr(std::popcount(LoggedWarningSet)));
  machine::SetFlowCardOutput3(true);
}

void WarningIdleCall() {
  kit::WindowPtr w = kit::MakeWindow(kLeft, kTop, kRight, kBottom, true, true, true, kWindowAttr,
                                     kFrameAttr, kFrameAttr, kTexts.header());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  int row = kTop + 1;
  auto line = [&row](const std::string& text) {
    // Rows 5 to 20 give room for 16 lines; further ones are dropped so that the bottom frame stays
    // whole.
    if (row >= kBottom) return;
    std::string shown = text.substr(0, kTextWidth);
    shown.resize(kTextWidth, ' ');
    kit::FastWrite(shown, row++, kLeft + 2, kWindowAttr);
  };
  for (int shot = 1; shot <= 4; ++shot) {
    const ShotWarningReport& r = ShotWarningReports[shot];
    if (!r.Present) continue;
    line(std::string(shot == 4 ? kTexts.total() : kTexts.shot()) +
         (shot == 4 ? "" : platform::IntStr(shot) + " ") + DayAndTime(r.Day, r.Seconds) +
         std::string(kTexts.mould()) + platform::IntStr(r.Mould));
    for (int bit = 0; bit < 32; ++bit) {
      if ((r.Warnings & (uint32_t(1) << bit)) == 0) continue;
      // A bit stands for every code that shares it.
      for (uint8_t code : WarningCodesOfBit(bit)) {
        std::string text;
        if (!FindErrorText(code, text)) text = std::string(kTexts.noText());
        line(platform::IntStr(code, 6) + "  " + text);
      }
    }
  }
  // Shown while the machine holds its acknowledgement.
  for (unsigned held = 0; held < kMostHoldMs && machine::FlowCardInput4(); held += kHoldPollMs)
    kit::Delay(kHoldPollMs);
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
  machine::SetFlowCardOutput3(false);
  // Assigns through the reference, so Present becomes false in all four reports and the next
  // window starts empty.
  ShotWarningReports = {};
  WriteNote("");
}

}  // namespace cycle
