/*
 * Sends text to the printer line by line and keeps the count from which FinishPage decides between
 * filling up the half sheet and ending it. The other print routines, form feed and set-up sequence
 * included, are built on PrintLine, so they share its printer check, retry, Esc test and line
 * count. Line count, failure flag and noted keys live in one state object and persist from one
 * print to the next. NoteKeysBeforePrint has to run before a print starts, or keys already waiting
 * may be taken for an abort.
 */
#include "cycle/printer_output.h"

#include <string>
#include <vector>

#include "cycle/cycle_variables.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/module_state.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/config_records.h"
#include "services/log_files.h"
#include "services/message_boxes.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace cycle {

namespace {
struct PrinterState {
  uint8_t printLineCount = 0;
  uint8_t printFailure = 0;
  uint8_t keysBeforePrint = 0;
};
platform::Global<PrinterState> printer;

using services::VariantText;

const VariantText kNotReady = {"Printer not ready  Press ESC", "Impresora no prep. Puls. ESC"};
const VariantText kAborted = {"Printing aborted by keypress Press ESC",
                              "Impresion abortada, pulse ESCAPE      "};
const VariantText kScreenFileUnreadable = {"Screen file not readable  Press ESC",
                                           "Fichero pantalla no legible Puls. ESC"};
const VariantText kPrintedAt = {"Printed at ", "Imprimir a "};

constexpr std::string_view kIndent = "        ";
using platform::kit::kKeyEsc;
constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kPrinterTimeoutByte = 0x0078;  // LPT1
constexpr uint8_t kPrinterTimeout = 40;
constexpr uint16_t kVideoSegment = 0xB800;
// A half sheet: the first block of a sheet is filled up to this line.
constexpr uint8_t kHalfSheet = 36;
constexpr uint8_t kSavedScreenRows = 23;

// Returns false so that a caller can report the error and leave in one statement.
bool Fail(const VariantText& text) {
  PrintFailure = 1;
  services::ShowErrorBox(text());
  return false;
}

bool PrinterReady(uint8_t status) {
  return !(status & (platform::kPrinterIoError | platform::kPrinterOutOfPaper)) &&
         (status & platform::kPrinterSelected);
}

// Takes the first key typed behind the keys that were waiting when the printing began,
// when it is Esc; every other key stays in the buffer, in its order.
bool EscTyped() {
  // Noted keys that someone has taken since are no longer ahead of the typed ones.
  if (!platform::kit::KeyPressed()) {
    KeysBeforePrint = 0;
    return false;
  }
  std::vector<uint16_t> keys;
  while (platform::kit::KeyPressed()) keys.push_back(platform::kit::ReadKeyWord());
  // Fewer keys waiting than noted means some were taken meanwhile, so the mark moves down to what
  // is left.
  if (keys.size() < KeysBeforePrint) KeysBeforePrint = static_cast<uint8_t>(keys.size());
  const std::size_t typed = KeysBeforePrint;
  // With one key noted and F3, Esc waiting, keys[1] is the Esc: it is removed and F3 goes back.
  // With only a noted Esc waiting, typed equals the size and nothing is taken.
  const bool esc = typed < keys.size() && keys[typed] == kKeyEsc;
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (!(esc && i == typed)) platform::kit::PushKey(keys[i]);
  return esc;
}

}  // namespace

// These references bind to fields of printer and must stay below its definition, since objects in
// one source file are initialised in the order they are defined.
uint8_t& PrintLineCount = printer->printLineCount;
uint8_t& PrintFailure = printer->printFailure;
uint8_t& KeysBeforePrint = printer->keysBeforePrint;

void NoteKeysBeforePrint() {
  std::vector<uint16_t> keys;
  while (platform::kit::KeyPressed()) keys.push_back(platform::kit::ReadKeyWord());
  for (uint16_t key : keys) platform::kit::PushKey(key);
  KeysBeforePrint = static_cast<uint8_t>(keys.size());
}

bool PrintLine(std::string_view Text) {
  // The BIOS reads this byte as its time limit for LPT1; it is set again before each line.
  platform::MemWrite8(kBiosDataSegment, kPrinterTimeoutByte, kPrinterTimeout);
  platform::dos::IOResult();
  platform::Printer& lpt = *platform::pc().printer;
  if (!PrinterReady(lpt.BiosStatus())) return Fail(kNotReady);

  std::string line(kIndent);
  line.append(Text);
  line.append("\r\n");
  for (int attempt = 1;; ++attempt) {
    if (lpt.Write(line)) break;
    services::Beep(1500, 100);
    platform::kit::Delay(1000);
    // Tested after the beep and the pause, so the operator hears two beeps about a second apart
    // before the error box appears.
    if (attempt == 2) return Fail(kNotReady);
  }
  // The keys are looked at after the write, so the line is already sent when Esc ends the print,
  // but it is not counted.
  if (EscTyped()) return Fail(kAborted);
  ++PrintLineCount;
  return true;
}

bool PrintFormFeed() {
  if (!PrintLine("\x0C")) return false;
  // Overwrites the count PrintLine has just raised. The CR and LF sent behind the form feed
  // already use up one line of the new sheet, hence 1 and not 0.
  PrintLineCount = 1;
  return true;
}

bool FinishPage() {
  // A count of 0 or 1 is taken as an empty sheet, which needs neither filling nor a form feed.
  if (PrintLineCount <= 1) return true;
  if (PrintLineCount >= kHalfSheet) return PrintFormFeed();
  // Runs on its own counter because PrintLine raises PrintLineCount as well. From 16 it prints 21
  // empty lines and leaves the count at 37; setting it to 36 afterwards marks the second half, so
  // the next FinishPage sends the form feed.
  for (int line = PrintLineCount; line <= kHalfSheet; ++line)
    if (!PrintLine("")) return false;
  PrintLineCount = kHalfSheet;
  return true;
}

bool PrintInitSequence() {
  return PrintLine("\x1B:");
}

bool PrintScreenArea(uint8_t Col1, uint8_t Row1, uint8_t Col2, uint8_t Row2) {
  if (!PrintInitSequence()) return false;
  for (int row = Row1; row <= Row2; ++row) {
    std::string line;
    for (int column = Col1; column <= Col2; ++column) {
      // A text row is 80 cells of two bytes, character then attribute, and rows and columns count
      // from 1: row 2, column 3 is at 160 + 4 = 164, its attribute at 165.
      const uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column - 1) * 2);
      const uint8_t ch = platform::MemRead8(kVideoSegment, offset);
      const uint8_t attr = platform::MemRead8(kVideoSegment, static_cast<uint16_t>(offset + 1));
      // The background is masked to three bits because the top bit is not part of its colour here:
      // 0x11 and 0x91 are both hidden, while 0x19 (9 on 1) is printed.
      const bool hidden = (attr & 0x0F) == ((attr >> 4) & 0x07);
      line.push_back(hidden ? ' ' : static_cast<char>(ch));
    }
    if (!PrintLine(line)) return false;
  }
  return true;
}

bool PrintTimestamp() {
  using namespace platform::kit;
  return PrintLine(std::string(kPrintedAt()) + DateToDateString("dd/mm/yyyy", Today()) + "      " +
                   TimeToTimeString("hh:mm:ss", CurrentTime()));
}

bool PrintBlankLine() {
  return PrintLine("");
}

bool PrintSavedScreens() {
  if (services::ConfigRecord.MultiShotMoulds == 0) return false;
  const int shots = CurrentShot;
  for (int shot = 1; shot <= 3; ++shot) {
    // Shot 1 is printed whatever CurrentShot holds; with CurrentShot 2 the loop ends before the
    // third file.
    if (shot > 1 && shots < shot) break;
    // The file has to be on the screen first, because PrintScreenArea reads video memory. A file
    // that cannot be loaded shows its box without setting PrintFailure.
    if (!services::LoadScreenFromFile("D:" + std::to_string(shot) + ".SCR")) {
      services::ShowErrorBox(kScreenFileUnreadable());
      return false;
    }
    if (!PrintScreenArea(1, 1, 80, kSavedScreenRows)) return false;
  }
  return true;
}

}  // namespace cycle
