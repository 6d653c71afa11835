// The counters screen: one mould's preset counter and shot counters, and both consumption
// total sets, each with a reset.
#include <memory>
#include <string>

#include "cycle/setup/screen_parts.h"
#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_moulds.h"
#include "cycle/setup/setup_screens.h"
#include "cycle/setup/users.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;
using namespace setup_parts;
using platform::Real6;
using services::VariantText;

namespace {

// The form hands back one of these characters when its key is pressed. Each must differ from the
// others and from kLeave, or EditCounters would take the wrong branch.
constexpr char kResetShots = 'S', kResetSet1 = '1', kResetSet2 = '2';

const VariantText kCountersHeader = {" Counters ", " Contadores "};
const VariantText kCountersLegend = {
    " F5 Reset shot counters   F7 Reset set 1   F8 Reset set 2   Esc Leave",
    " F5 Borrar disparos   F7 Borrar total 1   F8 Borrar total 2   Esc Salir"};
const VariantText kNoLimit = {"no limit", "sin limite"};

// Entry 0 doubles as the label beside the number prompt, because CountersScreen passes it to
// PerMouldScreen; keep the mould label first.
const ScreenText kCounterTexts[] = {
    {{"Mould", "Molde"}, 2, 3},
    {{"Preset counter", "Contador preseleccion"}, 4, 3},
    {{"good", "buenos"}, 6, 30},
    {{"faulty", "malos"}, 6, 42},
    {{"Shots of the mould", "Disparos del molde"}, 7, 3},
    {{"Extra counters", "Contadores extra"}, 8, 3},
    {{"Consumption", "Consumo"}, 10, 3},
    {{"Total set 1", "Total 1"}, 10, 30},
    {{"Total set 2", "Total 2"}, 10, 56},
    {{"Shots good, faulty", "Disparos buenos, malos"}, 11, 3},
    {{"total kg", "total kg"}, 12, 28},
    {{"faulty kg", "malos kg"}, 12, 41},
    {{"total kg", "total kg"}, 12, 54},
    {{"faulty kg", "malos kg"}, 12, 67},
};

// Draws from the working copy, not the live record, so a reset shows at once although nothing is
// saved yet. EditCounters calls it before each run of the form.
void DrawCounters(uint16_t mould, uint16_t preset, const services::ConsumptionRecordType& c) {
  DrawTexts(kCounterTexts, std::size(kCounterTexts));
  kit::FastWrite(platform::IntStr(mould, 4), kNumberRow, kNumberColumn, kWindowAttr);
  // The padding to 12 cells wipes the note again once the preset falls below the limit.
  kit::FastWrite(Fit(preset >= services::kNoPresetLimit ? std::string(kNoLimit()) : "", 12), 4, 38,
                 kLabelAttr);
  auto number = [](int64_t v, int row, int column) {
    kit::FastWrite(platform::IntStr(v, 10), row, column, kWindowAttr);
  };
  number(c.GoodShotsOfMould[mould], 7, 26);
  number(c.FaultyShotsOfMould[mould], 7, 38);
  number(c.ExtraGoodShotsOfMould[mould], 8, 26);
  number(c.ExtraFaultyShotsOfMould[mould], 8, 38);
  number(c.GoodShots, 11, 26);
  number(c.FaultyShots, 11, 38);
  // Components count from 1, so they land on rows 13 to 18.
  for (int k = 1; k <= 6; ++k) {
    const int row = 12 + k;
    const std::string name =
        std::to_string(k) + " " + services::ConfigRecord.Components[k].Name.str();
    kit::FastWrite(Fit(name, 17), row, 3, kLabelAttr);
    // The order must match the headings: total and faulty of set 1, then of set 2. The numbers are
    // 12 wide in steps of 13 (columns 24, 37, 50, 63), which leaves one blank between them.
    const Real6 values[4] = {c.TotalWeight[k], c.FaultyWeight[k], c.SecondTotalWeight[k],
                             c.SecondFaultyWeight[k]};
    for (int i = 0; i < 4; ++i)
      kit::FastWrite(platform::RealStr(values[i], 12, 2), row, 24 + 13 * i, kWindowAttr);
  }
}

// Clears one mould's four counters in the record passed in; GoodShots and FaultyShots, the totals
// of set 1, keep their values.
void ResetMouldShots(services::ConsumptionRecordType& c, uint16_t mould) {
  c.GoodShotsOfMould[mould] = 0;
  c.FaultyShotsOfMould[mould] = 0;
  c.ExtraGoodShotsOfMould[mould] = 0;
  c.ExtraFaultyShotsOfMould[mould] = 0;
}

// The first set: the shot totals and the weight totals (offsets 0..79).
void ResetFirstSet(services::ConsumptionRecordType& c) {
  c.GoodShots = 0;
  c.FaultyShots = 0;
  c.TotalWeight.Fill(Real6());
  c.FaultyWeight.Fill(Real6());
}

// The second weight totals (offsets 8111..8182).
void ResetSecondSet(services::ConsumptionRecordType& c) {
  c.SecondTotalWeight.Fill(Real6());
  c.SecondFaultyWeight.Fill(Real6());
}

// Works on private copies of the preset and the consumption record. The resets and the form change
// these copies, and the live data are handled only by the SaveCopy calls, after the operator has
// left the form and agreed.
void EditCounters(uint16_t mould) {
  // Has to succeed before ConsumptionRecord is dereferenced for the copy below.
  if (!services::TakeConsumptionRecord()) services::FatalOutOfMemory();
  const bool readOnly = !HasRight(UserRight::Counters);
  uint16_t preset = services::PresetCounters[mould];
  // A heap copy: the record is 16 kB.
  auto copy = std::make_unique<services::ConsumptionRecordType>(*services::ConsumptionRecord);
  kit::EntryForm form = NewForm(readOnly);
  kit::AddEntryCommand(form, kit::kKeyF5, kResetShots);
  kit::AddEntryCommand(form, kit::kKeyF7, kResetSet1);
  kit::AddEntryCommand(form, kit::kKeyF8, kResetSet2);
  kit::AddWordField(form, {"", 0, 0, "99999", 4, 30, uint16_t(kSetupHelpTopicBase + KeyCounters)},
                    0, 0, preset);
  bool refused = false;
  for (;;) {
    DrawCounters(mould, preset, *copy);
    if (!refused) ShowLegend(readOnly ? kSharedTexts.readOnlyLegend() : kCountersLegend());
    refused = false;
    const char command = kit::EditForm(form);
    if (command != kLeave) {
      // The reset keys are bound in a read-only form too, so the right is checked here, before a
      // copy is touched.
      if (readOnly) {
        ShowSetupRefusal(kSharedTexts.readOnly());
        refused = true;
      } else if (command == kResetShots) {
        ResetMouldShots(*copy, mould);
      } else if (command == kResetSet1) {
        ResetFirstSet(*copy);
      } else if (command == kResetSet2) {
        ResetSecondSet(*copy);
      }
      continue;
    }
    // Ties the live data to their size and their file writer; the size must be that of the copy
    // compared with them.
    const SetupRecord presets{&services::PresetCounters[mould], sizeof preset,
                              services::WritePresetFile};
    const SetupRecord consumption{services::ConsumptionRecord, sizeof *copy,
                                  services::WriteConsumptionFile};
    // Without a difference no question is asked. Answering no drops both copies, resets included.
    if ((!CopyChanged(presets, &preset) && !CopyChanged(consumption, copy.get())) ||
        !AskSaveChanges())
      break;
    SaveCopy(presets, &preset);
    SaveCopy(consumption, copy.get());
    break;
  }
  kit::DisposeEntryForm(form);
}

}  // namespace

void CountersScreen() {
  PerMouldScreen(kCountersHeader(), kCounterTexts[0], EditCounters);
}

}  // namespace cycle
