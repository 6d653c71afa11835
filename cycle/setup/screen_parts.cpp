/*
 * Supplies the frame that the per-mould setup screens share: the window, the legend row, the form
 * defaults and the prompt for a mould number. PerMouldScreen opens the window, then alternates
 * between AskMouldNumber and the screen's own edit function until the prompt is left with Esc. The
 * chosen number lives in module state, so each screen starts from the mould used last, also when
 * another screen chose it. The F2 list keeps its moulds there too, because its line callback
 * receives nothing but an item index.
 */
#include "cycle/setup/screen_parts.h"

#include <string>
#include <vector>

#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_moulds.h"
#include "platform/kit/crt.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"

namespace cycle {

namespace kit = platform::kit;
using namespace setup_parts;

namespace {

struct SetupMouldsState {
  uint16_t mould = 1;                 // the mould the screens start from
  std::vector<uint16_t> namedMoulds;  // the moulds of the F2 list
};
platform::Global<SetupMouldsState> screens;

constexpr uint8_t kPickColors[kit::kPickColorCount] = {0x1F, 0x1F, 0x1E, 0x70, 0x1B, 0x3F};
constexpr uint8_t kEntryColors[kit::kEntryColorCount] = {0x1E, 0x1F, 0x70, 0x4F};

const services::VariantText kNumberLegend = {" Enter Open   F2 Pick a mould   Esc Leave",
                                             " Enter Abrir   F2 Elegir molde   Esc Salir"};
const services::VariantText kMouldRange = {"Value must lie between 0 and 1999",
                                           "Valor entre 0 y 1999"};

// ---- the F2 list --------------------------------------------------------------------

std::string NamedMouldLine(uint16_t item) {
  // The item is an index into namedMoulds, not a mould number.
  const uint16_t mould = screens->namedMoulds.at(item);
  const services::MouldRecord& r = services::MouldRecordOf(mould, 0, services::MouldPages);
  return " " + platform::IntStr(mould, 4) + "  " + r.MouldName.str();
}

// Pages through every mould file once; true with the mould chosen.
bool PickNamedMould(uint16_t& mould) {
  // Must stay unchanged while the list runs, since NamedMouldLine reads it for the lines.
  std::vector<uint16_t>& named = screens->namedMoulds;
  named.clear();
  for (uint16_t m = 0; m <= services::kHighestMould; ++m)
    if (services::MouldRecordOf(m, 0, services::MouldPages).MouldName.length != 0)
      named.push_back(m);
  kit::PickList list =
      kit::NewPickList(NamedMouldLine, 0, uint16_t(named.size()), 22, 4, 58, 22,
                       kSharedTexts.mouldsHeader(), kit::PickColorsOf(kPickColors));
  list.helpTopic = kSetupHelpTopicBase + KeyMoulds;
  // The test for an empty list protects the indexing below; on false the caller's mould keeps its
  // value.
  if (kit::RunPickList(list) != kit::kPickSelect || named.empty()) return false;
  mould = named[list.choice];
  return true;
}

}  // namespace

namespace setup_parts {

const SharedTexts kSharedTexts = {
    {" Moulds ", " Moldes "},
    {" Read only: no right to change   Esc Leave", " Solo lectura: sin derecho   Esc Salir"},
    {"Read only: no right to change", "Solo lectura: sin derecho"},
};

// Pads or cuts to exactly the given width, so a shorter text fully covers a longer one written
// before: "12" at width 4 becomes "12" and two blanks. The width must not be negative.
std::string Fit(std::string s, int width) {
  s.resize(std::size_t(width), ' ');
  return s;
}

void DrawTexts(const ScreenText* texts, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    kit::FastWrite(texts[i].text(), texts[i].row, texts[i].column, kLabelAttr);
}

void ShowLegend(std::string_view text) {
  kit::FastWrite(Fit(std::string(text), 80), kLegendRow, 1, kLegendAttr);
}

SetupWindow::SetupWindow(std::string_view header) {
  // The legend row is saved on its own, before anything is drawn, so that the destructor can put
  // it back.
  legendBeneath_ = kit::SaveWindow(1, kLegendRow, 80, kLegendRow);
  window_ = kit::MakeWindow(1, 1, 80, 24, true, true, true, kWindowAttr, kWindowAttr, kHeaderAttr,
                            header);
  if (!legendBeneath_ || !window_ || !kit::DisplayWindow(window_)) services::FatalOutOfMemory();
}

SetupWindow::~SetupWindow() {
  // Erases whichever window is on top, so windows opened later must be gone by then.
  kit::EraseTopWindow();
  kit::DisposeWindow(window_);
  kit::RestoreWindow(legendBeneath_);
}

kit::EntryForm NewForm(bool readOnly) {
  kit::EntryForm form;
  kit::InitEntryForm(form, kit::EntryColorsOf(kEntryColors));
  form.clearFirst = true;
  form.escTakesValue = true;
  form.readOnly = readOnly;
  // 0x1B is the Esc character; it ends the form with kLeave, the command on which the edit loops
  // save or quit.
  kit::AddEntryCommand(form, 0x001B, kLeave);
  return form;
}

void PerMouldScreen(std::string_view header, const ScreenText& numberLabel,
                    void (*edit)(uint16_t mould)) {
  SetupWindow window(header);
  // A reference into the module state: a number typed or picked is remembered for the next prompt.
  uint16_t& mould = screens->mould;
  for (;;) {
    DrawTexts(&numberLabel, 1);
    if (!AskMouldNumber(mould)) break;
    kit::ClrScr();
    edit(mould);
    kit::ClrScr();
  }
}

}  // namespace setup_parts

// ---- the mould number on the top row ---------------------------------------------------

bool AskMouldNumber(uint16_t& mould) {
  std::string text = std::to_string(mould);
  // While fresh, the first digit replaces the number shown; Backspace instead shortens it, so 125
  // becomes 12.
  bool fresh = true, refused = false;
  for (;;) {
    if (!refused) ShowLegend(kNumberLegend());
    refused = false;
    kit::FastWrite(Fit(text, 4), kNumberRow, kNumberColumn, kNumberAttr);
    const uint16_t key = kit::ReadKeyWord();
    const char c = char(key & 0xFF);
    if (key == kit::kKeyEsc) return false;
    if (key == kit::kKeyF2) {
      if (PickNamedMould(mould)) return true;
      continue;
    }
    if (key == kit::kKeyEnter) {
      // The empty test must come first because std::stoi throws on an empty string. Four digits at
      // most cannot overflow; 2000 is refused, and 0 is accepted.
      if (!text.empty() && std::stoi(text) <= services::kHighestMould) {
        mould = uint16_t(std::stoi(text));
        return true;
      }
      ShowSetupRefusal(kMouldRange());
      refused = true;
      continue;
    }
    if (key == kit::kKeyBackspace) {
      if (!text.empty()) text.pop_back();
    } else if (c >= '0' && c <= '9') {
      if (fresh) text.clear();
      if (text.size() < 4) text += c;
    }
    fresh = false;
  }
}

}  // namespace cycle
