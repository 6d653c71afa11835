/*
 * Runs the PLC display page and draws lists of PLC events for its callers. The page draws
 * everything once, then loops over the clock, the leave keys, the machine inputs and, with the
 * 3964R protocol, a timed fetch that refreshes the values. It works on receive buffer, decoded
 * values and counters shared with the machine code, so a fetch puts back every byte it does not
 * need. The event functions keep no state: the caller holds the scroll position, ScrollPlcEvents
 * moves it and DrawPlcEvents draws from it.
 */
#include "cycle/pages/plc_page.h"

#include <algorithm>
#include <cstring>

#include "cycle/error_buffer_unit.h"
#include "cycle/event_journal.h"
#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "machine/sinec_l1.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace {

namespace kit = platform::kit;
using services::VariantText;

struct PlcPageTexts {
  VariantText header;
  VariantText value;  // "Value n" for a value without a label
  VariantText label, reading, unit, coding, word;
  VariantText noAnswer;
  VariantText protocol;
  VariantText rk512, sinecL1, otherProtocol;
  VariantText rk512Errors, sinecErrors, sinecShort, reinits, imageFailures;
  VariantText footer;
};
const PlcPageTexts kTexts = {
    {" PLC displays ", " Pantallas PLC "},
    {"Value ", "Valor "},
    {"Name", "Nombre"},
    {"Value", "Valor"},
    {"Unit", "Unidad"},
    {"Coding", "Codigo"},
    {"Word", "Palabra"},
    {"No answer from the PLC", "El PLC no contesta"},
    {"Protocol", "Protocolo"},
    {"3964R/RK512", "3964R/RK512"},
    {"SINEC L1", "SINEC L1"},
    {"none", "ninguno"},
    {"3964R failed attempts", "3964R intentos fallidos"},
    {"SINEC L1 failed exchanges", "SINEC L1 intercambios fallidos"},
    {"SINEC L1 short answers", "SINEC L1 respuestas cortas"},
    {"Flow card re-initialisations", "Reinicios tarjeta caudal"},
    {"Failed PLC event fetches", "Lecturas fallidas eventos PLC"},
    {"Esc / Enter = back", "Esc / Enter = volver"},
};

// Indexed by the coding of a display definition, 0 to 2; PlcPageCellsOf checks the range first.
const char* const kCodingNames[] = {"BCD", "Word", "Word/10"};

constexpr uint8_t kWindowAttr = 0x1F, kFrameAttr = 0x1E, kHeadingAttr = 0x1E;
constexpr uint8_t kAlarmAttr = 0x1C;

// Places on the page (screen rows and columns).
constexpr int kClockRow = 2, kClockColumn = 71;
constexpr int kHeadingRow = 3;
constexpr int kFirstValueRow = 5;
constexpr int kLabelColumn = 4, kValueColumn = 26, kUnitColumn = 40, kCodingColumn = 49,
              kWordColumn = 60;
constexpr int kValueWidth = 12;
constexpr int kLinkRow = 17, kLinkValueColumn = 40;
constexpr int kNoAnswerRow = 23, kFooterRow = 24;

// The live fetch: once a second, and 10 s after a fetch the PLC did not answer.
constexpr int32_t kFetchIntervalMs = 1000;
// Keys and machine inputs are not looked at while a fetch runs, so with a silent PLC the longer
// pause leaves more time for them.
constexpr int32_t kRetryAfterFailureMs = 10000;
// The page looks for keys and the machine's inputs this often.
constexpr unsigned kPollMs = 20;

constexpr uint8_t kDisplayWord = 1, kDisplayFetchBytes = 64;

// The definition is stored as raw bytes and copied into the struct. The assertion stops the build
// when the two sizes drift apart.
PlcPageDefinition DefinitionOf(int i) {
  PlcPageDefinition d;
  static_assert(sizeof(d) == sizeof(services::PlcDisplayDefinition::PageBytes));
  std::memcpy(&d, services::PlcDisplayDefinitions[i].PageBytes, sizeof(d));
  return d;
}

std::string Hex4(uint16_t w) {
  static const char kDigits[] = "0123456789ABCDEF";
  std::string s(4, '0');
  // Goes from the lowest four bits to the highest and fills the text from its right end: 0x1A2F
  // gives "1A2Fh".
  for (int n = 0; n < 4; ++n) s[3 - n] = kDigits[(w >> (4 * n)) & 0x0F];
  return s + "h";
}

std::string Padded(std::string text, std::size_t width) {
  // Cuts as well as pads, so a long text cannot run into the next column and a shorter one erases
  // what was there.
  text.resize(width, ' ');
  return text;
}

void Put(int row, int column, const std::string& text, uint8_t attr = kWindowAttr) {
  kit::FastWrite(text, row, column, attr);
}

// Elapsed milliseconds of the day since `since`, a day added across midnight.
int32_t MsSince(int32_t since) {
  int32_t elapsed = kit::TimeMs() - since;
  if (elapsed < 0) elapsed += kit::kSecondsPerDay * 1000;
  return elapsed;
}

// One object serves one showing of the page; Run returns when the operator or the machine ends it.
// variantB_ adds the coding and word columns and the link block.
class PlcPage {
 public:
  explicit PlcPage(bool variantB) : variantB_(variantB) {}
  void Run();

 private:
  void DrawFixed();
  void DrawValues();
  void DrawLink();
  void ShowClock();
  bool Fetch();
  bool LeaveKey();
  bool MachineCalls();

  bool variantB_;
  // No time of day is -1, so the first call of ShowClock draws.
  int32_t shownSecond_ = -1;
  bool strobeWas_ = true;  // a strobe held when the page opens does not close it
};

void PlcPage::DrawFixed() {
  Put(kHeadingRow, kLabelColumn, std::string(kTexts.label()), kHeadingAttr);
  // Right-aligned over the numbers: the value cells end before column 26 + 12 = 38, so a heading
  // of 5 letters starts at column 33.
  Put(kHeadingRow, kValueColumn + kValueWidth - int(kTexts.reading().size()),
      std::string(kTexts.reading()), kHeadingAttr);
  Put(kHeadingRow, kUnitColumn, std::string(kTexts.unit()), kHeadingAttr);
  if (variantB_) {
    Put(kHeadingRow, kCodingColumn, std::string(kTexts.coding()), kHeadingAttr);
    Put(kHeadingRow, kWordColumn, std::string(kTexts.word()), kHeadingAttr);
  }
  Put(kFooterRow, kLabelColumn, std::string(kTexts.footer()), kHeadingAttr);
}

void PlcPage::DrawValues() {
  // The definitions count from 1. The 11 values take rows 5 to 15, clear of the link block at row
  // 17.
  for (int i = 1; i <= 11; ++i) {
    const PlcPageCells c = PlcPageCellsOf(i);
    const int row = kFirstValueRow + i - 1;
    Put(row, kLabelColumn, Padded(c.label, 20));
    Put(row, kValueColumn, c.value);
    Put(row, kUnitColumn, Padded(c.unit, 6));
    if (variantB_) {
      Put(row, kCodingColumn, Padded(c.coding, 7));
      Put(row, kWordColumn, c.word);
    }
  }
}

void PlcPage::DrawLink() {
  if (!variantB_) return;
  const uint8_t protocol = services::ConfigRecord.PlcProtocol;
  const VariantText& name = protocol == services::kProtocol3964R     ? kTexts.rk512
                            : protocol == services::kProtocolSinecL1 ? kTexts.sinecL1
                                                                     : kTexts.otherProtocol;
  struct Line {
    const VariantText& text;
    std::string value;
  };
  // Six lines from row 17 reach row 22; a seventh would land on the row of the no-answer message.
  const Line lines[] = {
      {kTexts.protocol, std::string(name())},
      {kTexts.rk512Errors, platform::IntStr(machine::Rk512ErrorCount, 10)},
      {kTexts.sinecErrors, platform::IntStr(machine::SinecL1ErrorCount, 10)},
      {kTexts.sinecShort, platform::IntStr(machine::SinecL1ShortCount, 10)},
      {kTexts.reinits, platform::IntStr(machine::FlowCardReinitCount, 10)},
      {kTexts.imageFailures, platform::IntStr(PlcImageFetchFailures, 10)},
  };
  int row = kLinkRow;
  for (const Line& l : lines) {
    Put(row, kLabelColumn, Padded(std::string(l.text()), kLinkValueColumn - kLabelColumn));
    Put(row, kLinkValueColumn, Padded(l.value, 12));
    ++row;
  }
}

void PlcPage::ShowClock() {
  const int32_t now = kit::CurrentTime();
  // The loop comes by far more often than once a second, so the clock is written only when the
  // second has changed.
  if (now == shownSecond_) return;
  shownSecond_ = now;
  Put(kClockRow, kClockColumn, kit::TimeToTimeString("hh:mm:ss", now), kHeadingAttr);
}

// One live fetch of the display words: only bytes 40..61 of the receive buffer take the
// answer, the rest of it stays as the cycle left it (the shot records copy parts of it).
bool PlcPage::Fetch() {
  // A full copy, because the fetch writes into the shared buffer and may have changed part of it
  // even when it fails.
  const machine::PlcBuffer kept = machine::PlcReceiveBuffer;
  const bool answered =
      machine::PlcFetch(services::ConfigRecord.PlcPositionBlock, kDisplayWord, kDisplayFetchBytes);
  // After a failed fetch all 64 bytes go back; after an answer, those outside the display range
  // do.
  for (int b = 0; b <= 63; ++b)
    if (!answered || b < machine::kPlcDisplayFirstByte || b > machine::kPlcDisplayLastByte)
      machine::PlcReceiveBuffer[b] = kept[b];
  // Decoding comes after the restore and only for an answer, so a failed fetch leaves the last
  // values on the page.
  if (answered) machine::DecodePlcDisplayValues();
  const std::string message(kTexts.noAnswer());
  // The message is erased with blanks of its own length once the PLC answers again.
  Put(kNoAnswerRow, kLabelColumn, answered ? std::string(message.size(), ' ') : message,
      kAlarmAttr);
  return answered;
}

bool PlcPage::LeaveKey() {
  // Takes keys until one leaves the page; the others are discarded, so they do not pile up for
  // whoever reads the keyboard next.
  while (kit::KeyPressed()) {
    const uint16_t key = kit::ReadKeyWord();
    if (key == kit::kKeyEsc || key == kit::kKeyEnter) return true;
  }
  return false;
}

bool PlcPage::MachineCalls() {
  const bool strobe = machine::StrobeInput();
  // The strobe counts only on its rise from off to on, whereas an open mixing head counts for as
  // long as it is open. A head already open when the page is called therefore closes it on the
  // first pass.
  const bool strobeCame = strobe && !strobeWas_;
  strobeWas_ = strobe;
  return strobeCame || machine::OpenMixingHeadInput(1) || machine::OpenMixingHeadInput(2);
}

void PlcPage::Run() {
  kit::WindowPtr w = kit::MakeWindow(1, 1, 80, 25, true, true, true, kWindowAttr, kFrameAttr,
                                     kHeadingAttr, kTexts.header());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::HiddenCursor();
  // Takes the real state just before drawing, so a strobe that rises while the page is being drawn
  // is still seen as a rise.
  strobeWas_ = machine::StrobeInput();
  DrawFixed();
  DrawValues();
  DrawLink();
  // With any other protocol nothing is fetched here, and the values and counters stay as first
  // drawn.
  const bool live = services::ConfigRecord.PlcProtocol == services::kProtocol3964R;
  bool due = true;
  int32_t waitMs = 0, since = kit::TimeMs();
  for (;;) {
    ShowClock();
    if (LeaveKey() || MachineCalls()) break;
    // `due` makes the first fetch happen at once, without waiting out an interval.
    if (live && (due || MsSince(since) >= waitMs)) {
      due = false;
      const bool answered = Fetch();
      // Taken after the fetch, so the pause runs from its end however long it took.
      since = kit::TimeMs();
      waitMs = answered ? kFetchIntervalMs : kRetryAfterFailureMs;
      DrawValues();
      DrawLink();
      // Skips the delay, so keys and machine inputs are looked at directly after a fetch.
      continue;
    }
    kit::Delay(kPollMs);
  }
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

}  // namespace

PlcPageCells PlcPageCellsOf(int i) {
  const PlcPageDefinition d = DefinitionOf(i);
  const uint8_t coding = services::PlcDisplayDefinitions[i].Coding;
  const machine::PlcDisplayValue& slot = machine::PlcDisplayValues[i];
  PlcPageCells c;
  c.label = d.Label.str();
  // A definition without a label still gets a name, such as "Value 3" for the third.
  if (c.label.empty()) c.label = std::string(kTexts.value()) + platform::IntStr(i);
  c.unit = d.Unit.str();
  // Decimals come from stored bytes and are limited to 3, so a 7 there is shown as 3.
  const int decimals = d.Decimals > 3 ? 3 : d.Decimals;
  // The coding decides how the slot is read: 0 and 2 as a 6-byte Pascal real, 1 as a signed 16-bit
  // number with the low byte first. Bytes 38h and FFh make FF38h, shown as -200. An unknown coding
  // shows a dash at the right edge of the column.
  if (coding == 0 || coding == 2)
    c.value = platform::RealStr(platform::Real6::FromBytes(slot.Bytes), kValueWidth, decimals);
  else if (coding == 1)
    c.value =
        platform::IntStr(static_cast<int16_t>(slot.Bytes[0] | slot.Bytes[1] << 8), kValueWidth);
  else
    c.value = Padded("", kValueWidth - 1) + "-";
  c.coding = coding < 3 ? kCodingNames[coding] : "-";
  // The word as received, beside the decoded value, lets the two be compared.
  c.word = Hex4(machine::PlcReceivedWord(machine::PlcDisplayByte(i)));
  return c;
}

// ---- the PLC events ---------------------------------------------------------------------

namespace {

struct PlcEventTexts {
  VariantText heading, none, came, went, of;
};
const PlcEventTexts kEventTexts = {
    {"PLC events, newest first", "Eventos PLC, el mas reciente primero"},
    {"No PLC event", "Ningun evento PLC"},
    {"came", "viene"},
    {"went", "va   "},
    {" of ", " de "}};

// The event `back` places before the next slot to write (1 the newest).
const services::PlcEventRecord& EventBack(int back) {
  // The slot count is added before subtracting so that the remainder is not taken of a negative
  // number. `back` runs from 1 to the slot count, where it reaches the slot that will be
  // overwritten next, the oldest event of a full ring.
  const int slot =
      (machine::PlcEventIndex + services::kPlcEventSlots - back) % services::kPlcEventSlots;
  return machine::PlcEventRing[slot];
}

std::string Fitted(const std::string& text, int width) {
  return Padded(text.substr(0, std::size_t(width)), std::size_t(width));
}

}  // namespace

int PlcEventCount() {
  // Counts back from the newest event to the first slot with code 0, which marks an empty one. The
  // limit ends the count when the ring is full.
  int count = 0;
  while (count < services::kPlcEventSlots && EventBack(count + 1).Code != 0) ++count;
  return count;
}

// `first` is the number of newer events scrolled past, 0 at the top. It is not checked here, so it
// should come from ScrollPlcEvents with the same number of lines.
void DrawPlcEvents(const PlcEventArea& area, int first) {
  const int count = PlcEventCount();
  std::string heading(kEventTexts.heading());
  if (count > 0) {
    // With 14 events, 10 lines and first = 4 this gives "5-14 of 14".
    const std::string place = platform::IntStr(first + 1) + "-" +
                              platform::IntStr(std::min(count, first + area.lines)) +
                              std::string(kEventTexts.of()) + platform::IntStr(count);
    // The heading is padded or cut to what the place leaves free, so the place ends at the right
    // edge of the area.
    heading = Padded(heading, std::size_t(std::max(0, area.width - int(place.size())))) + place;
  }
  Put(area.headingRow, area.column, Fitted(heading, area.width), area.headingAttr);
  // Every line of the area is written, also past the last event, so nothing of the previous
  // position stays on the screen.
  for (int i = 0; i < area.lines; ++i) {
    std::string line;
    if (count == 0 && i == 0) line = std::string(kEventTexts.none());
    if (first + i < count) {
      const services::PlcEventRecord& e = EventBack(first + i + 1);
      line = DayAndTime(e.Day, e.Seconds) + "  " + platform::IntStr(e.Code, 4) + " " +
             std::string(e.Came ? kEventTexts.came() : kEventTexts.went()) + "  " +
             ErrorTextOrNone(e.Code);
    }
    Put(area.headingRow + 1 + i, area.column, Fitted(line, area.width), area.attr);
  }
}

// True means that the key was a scroll key, even if the position did not move; false leaves the
// key to the caller and `first` untouched.
bool ScrollPlcEvents(uint16_t key, int lines, int count, int& first) {
  // With 14 events and 10 lines the last page starts at 4. With fewer events than lines it is 0,
  // which also keeps the range of the clamp valid.
  const int last = std::max(0, count - lines);  // the first event of the last page
  switch (key) {
    case kit::kKeyUp:
      first -= 1;
      break;
    case kit::kKeyDown:
      first += 1;
      break;
    case kit::kKeyPgUp:
      first -= lines;
      break;
    case kit::kKeyPgDn:
      first += lines;
      break;
    case kit::kKeyHome:
      first = 0;
      break;
    case kit::kKeyEnd:
      first = last;
      break;
    default:
      return false;
  }
  // The keys above may overshoot either end; this one clamp brings the position back, also when
  // `count` has shrunk since the last call.
  first = std::clamp(first, 0, last);
  return true;
}

bool PlcPageAllowed() {
  return services::ConfigRecord.PlcPresent != 0;
}

void ShowPlcPageA() {
  PlcPage(false).Run();
}

void ShowPlcPageB() {
  PlcPage(true).Run();
}

}  // namespace cycle
