#include "services/message_boxes.h"

#include <string>

#include "cycle/config_flags.h"
#include "cycle/cycle_variables.h"
#include "cycle/printer_output.h"
#include "machine/flow_cards.h"
#include "platform/kit/crt.h"
#include "platform/kit/keys.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/cp437.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "services/startup_units.h"
#include "services/variant.h"

#ifndef SERVICE_PHONE
#define SERVICE_PHONE "+45 70 20 11 30"
#endif

namespace services {

using namespace platform::literals;

namespace {

struct MessageBoxState {
  uint8_t unitsStartFlag = 0;
  uint8_t lineEditorOption = 0;
};
platform::Global<MessageBoxState> boxes;

using platform::kit::kKeyEsc;

// System error texts 1..18, English and Spanish; 9 has none.
constexpr auto kSpanishText3 = "PLC. Posicion no permitida       > 1999"_cp;
constexpr auto kSpanishText2 = "Señal PLC "_cp;
constexpr auto kSpanishText10 = "CTRL Reg err. disk "_cp;
const VariantText kSystemErrorTexts[19] = {
    {"", ""},
    {"Flowcard dos'n answer (Card 1)", "Flowcard dos'n answ.(Card 1)"},
    {"PLC strobe", kSpanishText2},
    {"PLC. Not a legal position number > 1999", kSpanishText3},
    {"PLC robot", "PLC robot"},
    {"3964R error", "3964R error"},
    {"Could not open ERRTEXT.DAT", "No puede abrir ERRTEXT.DAT"},
    {"Trovald error", "Trovald error"},
    {" Sinec L1 error", " Sinec L1 error"},
    {"", ""},
    {"CTRL log disk error", kSpanishText10},
    {"Could not open DEBTEXT.TXT", "No puede abrir DEBTEXT.TXT"},
    {" 3964R error", " 3964R error"},
    {"SinecL1 error", "SinecL1 error"},
    {"3964R error C-errorbit", "3964R error C-errorbit"},
    {"PLC get main/sub nr", "PLC get main/sub nr"},
    {"PLC get barcode", "PLC get barcode"},
    {"Side 1 PLC", "Side 1 PLC"},
    {"Flowcard dos'n answer (Card 2)", "Flowcard dos'n answer (Card 2)"},
};

constexpr auto kSpanishHeading = "Error sist. Nº. "_cp;
constexpr auto kSpanishHeadingText = "Error sist. Nº.  "_cp;
const VariantText kBoxHeader = {" Error ", "Alarma "};
const VariantText kHeading = {"SystemError No. ", kSpanishHeading};
const VariantText kHeadingText = {"SystemError No.  ", kSpanishHeadingText};
const VariantText kOutOfMemory = {"Not enough memory (Call Kolvex Phone ",
                                  "Memoria insuf. ( Llame  Kolvex Tlf.  "};

// Writes a flow-counter card's output byte, when the cards have been set up: a program that
// has no cards shows the boxes without touching any.
void WriteCardOutput(const machine::FarAddress& output, uint8_t value) {
  if (machine::FlowCardsSetUp) platform::MemWrite8(output.segment, output.offset, value);
}

// Polls the keyboard until Esc; every other key read meanwhile is dropped.
void WaitForEsc() {
  while (platform::kit::ReadKeyWord() != kKeyEsc) {
  }
}

// The system-error box with its first text line already composed.
void SystemErrorBox(const std::string& line, int escapesPutBack) {
  using namespace platform::kit;
  // The machine-side outputs go off while the box is shown.
  machine::FlowCard1OutputShadow &= static_cast<uint8_t>(~0x20);
  machine::FlowCard2OutputShadow = 0;
  WriteCardOutput(machine::FlowCard1Output, machine::FlowCard1OutputShadow);
  WriteCardOutput(machine::FlowCard2Output, machine::FlowCard2OutputShadow);

  WindowPtr w = MakeWindow(10, 10, 70, 15, true, true, true, 0x4F, 0x1F, 0x1F, kBoxHeader());
  if (w == nullptr || !DisplayWindow(w)) FatalOutOfMemory();
  WriteLn();
  Write(line);
  Beep(400, 500);
  WaitForEsc();
  for (int i = 0; i < escapesPutBack; ++i) PushKey(kKeyEsc);
  EraseTopWindow();
  DisposeWindow(w);

  machine::FlowCard1OutputShadow |= 0x20;
  WriteCardOutput(machine::FlowCard1Output, machine::FlowCard1OutputShadow);
}

}  // namespace

uint8_t& UnitsStartFlag = boxes->unitsStartFlag;
uint8_t& LineEditorOption = boxes->lineEditorOption;

void InitDefaults() {
  cycle::CurrentMould = 1;
  cycle::ConfigWritten = 0;
  cycle::PrintLineCount = 1;
  UnitsStartFlag = 1;
  platform::kit::HelpIndexTitle = " Index ";
  LineEditorOption = 2;
}

void FatalOutOfMemory() {
  using namespace platform::kit;
  Window(1, 1, 80, 25);
  ClrScr();
  Write(std::string(kOutOfMemory()) + SERVICE_PHONE);
  platform::Halt(1);
}

void ShowSystemError(uint8_t number) {
  std::string line = std::string(kHeading()) + std::to_string(number) + "  ";
  if (number >= 1 && number <= 18) line += kSystemErrorTexts[number]();
  SystemErrorBox(line, 1);
}

void ShowSystemErrorText(uint8_t /*number*/, std::string_view text) {
  SystemErrorBox(std::string(kHeadingText()) + std::string(text), 2);
}

void ShowErrorBox(std::string_view text) {
  using namespace platform::kit;
  // The box reaches from column 5 to the text's length + 8: a text of 72 characters ends it
  // at column 80, and a longer one is cut to fit the screen.
  if (text.size() > 72) text = text.substr(0, 72);
  WindowPtr w = MakeWindow(5, 5, static_cast<int>(text.size()) + 8, 7, true, true, false, 0x4F,
                           0x4F, 0x4F, kBoxHeader());
  if (w == nullptr || !DisplayWindow(w)) FatalOutOfMemory();
  FastWrite(text, 6, 6, 0x4F);
  Beep(200, 100);
  WaitForEsc();
  EraseTopWindow();
  DisposeWindow(w);
}

}  // namespace services
