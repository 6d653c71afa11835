/*
 * Keeps a copy of the codes of the last faulty shot, shows it on a window page above the PLC
 * events, and turns the stop input into a latched request. HandleFaultyShot fills the copy from
 * the ErrorBuffer, so it has to run before that buffer is cleared; the page reads only the copy.
 * Code texts are looked up in "ErrText.dat" at the time of drawing. The record, the shot count and
 * the stop latch share one module state and last from call to call.
 */
#include "cycle/error_buffer_unit.h"

#include <algorithm>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/event_journal.h"
#include "cycle/pages/plc_page.h"
#include "machine/flow_cards.h"
#include "machine/plc_values.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace cycle {

namespace dos = platform::dos;
namespace kit = platform::kit;

namespace {

struct ErrorBufferUnitState {
  FaultyShotRecord lastFaultyShot;
  uint32_t faultyShotCount = 0;
  bool stopLatched = false;
};
platform::Global<ErrorBufferUnitState> unit;

// kTexts fills these members by position, so both must keep the same order.
struct ErrorBufferUnitTexts {
  services::VariantText header;
  services::VariantText lastShot;
  services::VariantText noShot;
  services::VariantText mould;
  services::VariantText shot;
  services::VariantText faultyShots;
  services::VariantText more;
  services::VariantText noText;
  services::VariantText footer;
};
const ErrorBufferUnitTexts kTexts = {
    {" Error buffer ", " Buffer de alarmas "},
    {"Last faulty shot ", "Ultimo disparo defectuoso "},
    {"No faulty shot since the start", "Ningun disparo defectuoso desde el arranque"},
    {"  Mould ", "  Molde "},
    {"  Shot ", "  Disparo "},
    {"Faulty shots since the start: ", "Disparos defectuosos desde el arranque: "},
    {" more", " mas"},
    {"(no text)", "(sin texto)"},
    {"Esc = back   Up Down PgUp PgDn Home End = PLC events",
     "Esc = volver   Flechas RePag AvPag Inicio Fin = eventos PLC"},
};

// The page window; its text starts one column inside the frame.
constexpr int kLeft = 3, kTop = 2, kRight = 78, kBottom = 24;
// Columns 5 to 76: the width comes to 78 - 3 - 3 = 72 characters.
constexpr int kTextColumn = kLeft + 2;
constexpr int kTextWidth = kRight - kLeft - 3;
constexpr uint8_t kWindowAttr = 0x1F, kFrameAttr = 0x1E, kHeadingAttr = 0x1E;
constexpr int kCodeLines = 9;
constexpr int kEventLines = 7;
using platform::kit::kKeyEnter;
using platform::kit::kKeyEsc;

constexpr uint16_t kAlarmToneHz = 800;
constexpr uint16_t kAlarmToneMs = 100;

// Cuts or pads the text to the full width, so that a shorter text also blanks what stood in the
// row.
void Line(int row, const std::string& text, uint8_t attr = kWindowAttr) {
  std::string shown = text.substr(0, kTextWidth);
  shown.resize(kTextWidth, ' ');
  kit::FastWrite(shown, row, kTextColumn, attr);
}

}  // namespace

std::string ErrorTextOrNone(uint16_t code) {
  std::string text;
  if (!FindErrorText(code, text)) text = std::string(kTexts.noText());
  return text;
}

std::string DayAndTime(uint16_t day, int32_t seconds) {
  return kit::DateToDateString("dd/mm/yyyy", day) + " " +
         kit::TimeToTimeString("hh:mm:ss", seconds);
}

// These references bind to the state object, which therefore has to be defined above them.
FaultyShotRecord& LastFaultyShot = unit->lastFaultyShot;
uint32_t& FaultyShotCount = unit->faultyShotCount;
bool& StopLatched = unit->stopLatched;

// Reads the file from the top on each call and stops at the first line with the number. When
// nothing matches or the file cannot be read, the result is false and the caller's text stays
// untouched.
bool FindErrorText(uint16_t number, std::string& text) {
  const bool savedChecking = dos::IOChecking;
  // With checking off, a missing file shows up in IOResult instead of ending the program; the
  // caller's setting goes back at the end.
  dos::IOChecking = false;
  // Drops an error left from earlier, which would otherwise be taken for a failed Reset.
  dos::IOResult();
  dos::TextFile f;
  dos::Assign(f, "ErrText.dat");
  dos::Reset(f);
  bool found = false;
  if (dos::IOResult() == 0) {
    while (!found && !dos::Eof(f)) {
      std::string line;
      dos::ReadLn(f, line);
      if (dos::IOResult() != 0) break;
      uint16_t lineNumber = 0;
      std::string_view lineText;
      if (services::ParseErrorTextLine(line, lineNumber, lineText) && lineNumber == number) {
        text = std::string(lineText);
        found = true;
      }
    }
    dos::Close(f);
  }
  dos::IOResult();
  dos::IOChecking = savedChecking;
  return found;
}

void HandleFaultyShot() {
  FaultyShotRecord& r = LastFaultyShot;
  r = FaultyShotRecord{};
  r.Present = true;
  r.Mould = CurrentMould;
  r.Shot = CurrentShot;
  r.Day = kit::Today();
  r.Seconds = kit::CurrentTime();
  // The codes lie without gaps from slot 0, so the first 0 ends the copy; a full buffer gives 51
  // codes.
  for (int slot = 0; slot <= kLastErrorSlot && ErrorBuffer.ErrorCodes[slot] != 0; ++slot) {
    r.Codes[slot] = ErrorBuffer.ErrorCodes[slot];
    ++r.CodeCount;
  }
  ++FaultyShotCount;
  services::Beep(kAlarmToneHz, kAlarmToneMs);
}

void ShowErrorBufferPage() {
  kit::WindowPtr w = kit::MakeWindow(kLeft, kTop, kRight, kBottom, true, true, true, kWindowAttr,
                                     kFrameAttr, kFrameAttr, kTexts.header());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  int row = kTop + 1;
  const FaultyShotRecord& r = LastFaultyShot;
  if (r.Present) {
    Line(row++,
         std::string(kTexts.lastShot()) + DayAndTime(r.Day, r.Seconds) +
             std::string(kTexts.mould()) + platform::IntStr(r.Mould) + std::string(kTexts.shot()) +
             platform::IntStr(r.Shot),
         kHeadingAttr);
    const int shown = std::min<int>(r.CodeCount, kCodeLines);
    for (int i = 0; i < shown; ++i) {
      // The last line names how many codes did not fit.
      if (i == kCodeLines - 1 && r.CodeCount > kCodeLines) {
        Line(row++, "  " + platform::IntStr(r.CodeCount - i) + std::string(kTexts.more()));
        break;
      }
      Line(row++, platform::IntStr(r.Codes[i], 6) + "  " + ErrorTextOrNone(r.Codes[i]));
    }
  } else {
    Line(row++, std::string(kTexts.noShot()), kHeadingAttr);
  }
  // A fixed row, 2 + 1 + 1 + 9 = 13, whatever the number of codes above; the events start at row
  // 15 and the footer stands in row 23.
  row = kTop + 1 + 1 + kCodeLines;
  Line(row++, std::string(kTexts.faultyShots()) + platform::IntStr(FaultyShotCount));
  ++row;
  const PlcEventArea events{row, kTextColumn, kTextWidth, kEventLines, kHeadingAttr, kWindowAttr};
  Line(kBottom - 1, std::string(kTexts.footer()), kHeadingAttr);
  int first = 0;
  for (;;) {
    DrawPlcEvents(events, first);
    const uint16_t key = kit::ReadKeyWord();
    if (key == kKeyEsc || key == kKeyEnter) break;
    ScrollPlcEvents(key, kEventLines, PlcEventCount(), first);
  }
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

// A = 1 answers as soon as the request is latched; any other A waits until the input is released.
// B = 1 takes the request when the answer is true, otherwise the latch stays for a later call. A
// press is noticed only if a call falls within it.
bool StopRequested(uint8_t A, uint8_t B) {
  const bool held = machine::FlowCardInput6();
  if (held && !StopLatched) {
    StopLatched = true;
    RecordSystemEvent(1, kEventStopRequest, 0, "System");
  }
  const bool result = A == 1 ? StopLatched : StopLatched && !held;
  if (result && B == 1) {
    StopLatched = false;
    RecordSystemEvent(0, kEventStopRequest, 0, "System");
  }
  return result;
}

}  // namespace cycle
