/*
 * Edits one mould record at a time, derives its shot times and flows, checks the entries and
 * writes the mould's page to disk. MouldsScreen hands EditMould to PerMouldScreen, which runs it
 * for each number the operator gives. EditMould fills a MouldEdit copy that the form changes in
 * place, and the paged record is replaced only in StoreMould, after the checks and the position
 * question. ComputeShot serves the display, the check and the save alike, so all three see the
 * same derived values. The entry mode, read once per edit, decides whether time or total flow is
 * typed and which is derived.
 */
#include <cmath>
#include <string>

#include "cycle/setup/screen_parts.h"
#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_moulds.h"
#include "cycle/setup/users.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;
using namespace setup_parts;
using platform::Real6;
using services::VariantText;

namespace {

// EditMould never tests for this value: any command other than kLeave starts the loop again, and
// that recomputes the derived values.
constexpr char kCompute = 'C';

struct Texts {
  VariantText formLegend;
  VariantText constantFlow, constantShotTime;
  VariantText timeLabel, flowLabel;
  VariantText position, alsoMould, save;
  // Indexed by the numeric value of MouldFault, so the order must follow that enum.
  VariantText faults[8];
};
const Texts kTexts = {
    {" F5 Compute flows and time   Esc Leave", " F5 Calcular caudales y tiempo   Esc Salir"},
    {"Constant flow", "Caudal const."},
    {"Constant shottime", "Tiempo constante "},
    {"Time (s)", "Tiempo (s)"},
    {"Total flow (g/s)", "Caudal total (g/s)"},
    {"Position ", "La posicion "},
    {" is also mould ", " es tambien del molde "},
    {". Save (Y/N)?", ". Guardar (S/N)?"},
    {
        {"", ""},
        {"Position 0..1999; 255 only for mould 255", "Posicion 0..1999; 255 solo molde 255"},
        {"Percentages lie between 0 and 100", "Porcentajes entre 0 y 100"},
        {"Percentages of a shot: all 0, or 100 on one head",
         "Porcentajes de un disparo: todos 0, o 100 en un cabezal"},
        {"Time or total flow 0 with a weight above 0", "Tiempo o caudal total 0 con peso"},
        {"Set time 0, or between 0.02 and 99.99 s", "Tiempo 0, o entre 0.02 y 99.99 s"},
        {"Pressures lie between 0 and 600 bar", "Presiones entre 0 y 600 bar"},
        {"Temperatures lie between 0 and 6553.5", "Temperaturas entre 0 y 6553.5"},
    },
};

// ---- the set values of a mould ----------------------------------------------------------

uint8_t EntryMode() {
  // Any nonzero setting selects constant shot time; zero selects constant flow.
  return services::ConfigRecord.SetupByte198 != 0 ? kMouldEntryConstantShotTime
                                                  : kMouldEntryConstantFlow;
}

// Both bounds are inclusive.
bool Between(Real6 x, double low, double high) {
  return x.ToDouble() >= low && x.ToDouble() <= high;
}

// Half the last decimal the screen shows of a percentage.
constexpr double kPercentSlack = 0.005;

// Adds the three percentages of the head that starts at component 1 or 4. The slack absorbs
// rounding but not a missing hundredth: 33.33 three times gives 99.99 and fails, while 33.33,
// 33.33 and 33.34 pass.
bool HeadAt100(const services::ShotBlock& b, int first) {
  Real6 sum = b.SetPercentage[first] + b.SetPercentage[first + 1] + b.SetPercentage[first + 2];
  return std::fabs(sum.ToDouble() - 100.0) <= kPercentSlack;
}

// Exact, without slack: even 0.01 on one component means that the head takes part in the shot.
bool HeadAtZero(const services::ShotBlock& b, int first) {
  for (int k = first; k < first + 3; ++k)
    if (!b.SetPercentage[k].IsZero()) return false;
  return true;
}

// Returns the first fault found, with the shot and component that RefusedField needs to place the
// cursor. The ranges come before the sums, so the sums are taken over plausible numbers.
MouldRefusal CheckShot(const services::ShotBlock& entered, Real6 totalFlow, uint8_t mode,
                       int shot) {
  for (int k = 1; k <= 6; ++k)
    if (!Between(entered.SetPercentage[k], 0, 100)) return {MouldFault::Percentage, shot, k};
  // Components 1 to 3 form one head and 4 to 6 the other. A shot may use neither or exactly one;
  // 50 on each head is refused although the six add up to 100.
  const bool none = HeadAtZero(entered, 1) && HeadAtZero(entered, 4);
  const bool oneHead = (HeadAt100(entered, 1) && HeadAtZero(entered, 4)) ||
                       (HeadAtZero(entered, 1) && HeadAt100(entered, 4));
  // A wrong sum belongs to no single component, so the cursor goes to the first percentage of the
  // shot.
  if (!none && !oneHead) return {MouldFault::PercentSum, shot, 1};
  for (int k = 1; k <= 6; ++k)
    if (entered.SetPressure[k] < 0 || entered.SetPressure[k] > 600)
      return {MouldFault::Pressure, shot, k};
  // Tests the value the operator types in this mode. Zero with a real weight would leave no time
  // or flow to compute, and ComputeShot would quietly give zeros.
  const Real6 given = mode == kMouldEntryConstantFlow ? totalFlow : entered.SetShotTime;
  if (entered.SetShotWeight.ToDouble() > 0 && given.IsZero()) return {MouldFault::NoTime, shot};
  // ComputeShot overwrites time and flows, so it gets a copy and the entry stays as typed.
  services::ShotBlock computed = entered;
  ComputeShot(computed, totalFlow, mode);
  // In constant flow the time is a result, so its range can be judged only here: 50 kg at 100 g/s
  // gives 500 s and is refused. Time 0 passes, as a shot without weight has none. The tiny margin
  // keeps 0.02 and 99.99 themselves valid despite Real6 rounding.
  const Real6 t = computed.SetShotTime;
  // Two decimals are what the cycle and the screen keep of a set time.
  if (!t.IsZero() && !Between(t, 0.02 - 1e-9, 99.99 + 1e-9)) return {MouldFault::SetTime, shot};
  return {};
}

// The fields of the mould form that a refusal sends the operator back to.
struct MouldFields {
  // Holds what the Add calls of the form return, later assigned to form.current. Shots and
  // components index from 1, which is why the arrays have one element more.
  int position = 0, temperature[3] = {};
  int weight[4] = {}, given[4] = {}, percent[4][7] = {}, pressure[4][7] = {};
};

// The operator's copy of a mould: the record, its 16-bit numbers apart (a form edits them in
// place), and the total flows of the shots.
struct MouldEdit {
  services::MouldRecord record;
  uint16_t position = 0, robot = 0, special = 0;
  // Not part of the mould record: From rebuilds it from the stored flows, and in constant flow the
  // operator types into it.
  platform::Array<Real6, 1, 3> totalFlow;

  void From(const services::MouldRecord& r) {
    record = r;
    position = r.PositionNumber, robot = r.RobotNumber, special = r.SpecialFieldNumber;
    // The sum gives back the total that was entered, because the percentages of a used shot add up
    // to 100: flows of 150 and 100 g/s yield 250.
    for (int s = 1; s <= 3; ++s) totalFlow[s] = TotalSetFlow(r.Shot(s));
  }
  // The record as the operator entered it (nothing computed yet).
  services::MouldRecord Entered() const {
    // Puts the three separately edited numbers back into a copy of the record. Reading the record
    // member directly would miss changes to them.
    services::MouldRecord r = record;
    r.PositionNumber = position, r.RobotNumber = robot, r.SpecialFieldNumber = special;
    return r;
  }
};

constexpr int kShotColumn[4] = {0, 21, 41, 61};
// Offsets within a shot's 20-column block: percentages take cells 0-5, pressures 7-9 and flows
// 11-16. The headings in kMouldTexts sit at the same offsets and must move along.
constexpr int kPercentOffset = 0, kPressureOffset = 7, kFlowOffset = 11;
constexpr int kComponentRow = 13;

// Entry 0 is also the label of the number prompt in PerMouldScreen, so the mould label has to stay
// first.
const ScreenText kMouldTexts[] = {
    {{"Mould", "Molde"}, 2, 3},
    {{"Shot 1", "Disparo 1"}, 6, 21},
    {{"Shot 2", "Disparo 2"}, 6, 41},
    {{"Shot 3", "Disparo 3"}, 6, 61},
    {{"Component", "Componente"}, 12, 3},
    {{"     %", "     %"}, 12, 21},
    {{"bar", "bar"}, 12, 28},
    {{"   g/s", "   g/s"}, 12, 32},
    {{"     %", "     %"}, 12, 41},
    {{"bar", "bar"}, 12, 48},
    {{"   g/s", "   g/s"}, 12, 52},
    {{"     %", "     %"}, 12, 61},
    {{"bar", "bar"}, 12, 68},
    {{"   g/s", "   g/s"}, 12, 72},
};

kit::EntryPlace Place(std::string_view prompt, int promptRow, int promptColumn,
                      std::string_view picture, int row, int column) {
  return {prompt,
          promptRow,
          promptColumn,
          picture,
          row,
          column,
          uint16_t(kSetupHelpTopicBase + KeyMoulds)};
}

// The form edits the members of e in place, so e must be filled beforehand and must neither move
// nor die while the form is in use.
MouldFields BuildMouldForm(kit::EntryForm& form, MouldEdit& e, uint8_t mode) {
  static const VariantText kName = {"Name", "Nombre"}, kPosition = {"Position", "Posicion"},
                           kRobot = {"Robot", "Robot"},
                           kSpecial = {"Special field", "Campo especial"},
                           kTemperatures = {"Mould temperatures", "Temperaturas molde"},
                           kSeparate = {"Separate parts", "Piezas separadas"},
                           kPause = {"Pause (s), output", "Pausa (s), salida"},
                           kWeight = {"Weight (kg)", "Peso (kg)"};
  MouldFields f;
  services::MouldRecord& r = e.record;
  kit::AddStringField(form, Place(kName(), 2, 20, std::string(24, 'X'), 2, 27), r.MouldName);
  f.position =
      kit::AddWordField(form, Place(kPosition(), 3, 3, "9999", 3, 12), 0, 1999, e.position);
  kit::AddWordField(form, Place(kRobot(), 3, 20, "99999", 3, 27), 0, 0, e.robot);
  kit::AddWordField(form, Place(kSpecial(), 3, 36, "99999", 3, 52), 0, 0, e.special);
  f.temperature[1] = kit::AddRealField(form, Place(kTemperatures(), 4, 3, "9999.9", 4, 27), 0,
                                       6553.5, r.SetMouldTemperature1);
  f.temperature[2] =
      kit::AddRealField(form, Place("", 0, 0, "9999.9", 4, 35), 0, 6553.5, r.SetMouldTemperature2);
  kit::AddOffOnField(form, Place(kSeparate(), 4, 44, "XXX", 4, 62), r.SeparateParts);
  const std::string_view givenLabel =
      mode == kMouldEntryConstantFlow ? kTexts.flowLabel() : kTexts.timeLabel();
  for (int s = 1; s <= 3; ++s) {
    services::ShotBlock& b = r.Shot(s);
    const int c = kShotColumn[s];
    // A pause lies between two shots, so shot 1 has neither pause nor output field.
    if (s > 1) {
      Real6& pause = s == 2 ? r.PauseBeforeShot2 : r.PauseBeforeShot3;
      uint8_t& output = s == 2 ? r.PauseOutputShot2 : r.PauseOutputShot3;
      kit::AddRealField(form, Place(s == 2 ? kPause() : "", 7, 3, "99.99", 7, c), 0, 99.99, pause);
      kit::AddOffOnField(form, Place("", 0, 0, "XXX", 7, c + 7), output);
    }
    f.weight[s] = kit::AddRealField(form, Place(s == 1 ? kWeight() : "", 8, 3, "99.999", 8, c), 0,
                                    99.999, b.SetShotWeight);
    // The typed quantity goes to different places: the total flow into e.totalFlow, outside the
    // record, but the shot time straight into the record.
    if (mode == kMouldEntryConstantFlow)
      f.given[s] = kit::AddRealField(form, Place(s == 1 ? givenLabel : "", 9, 3, "9999.9", 9, c), 0,
                                     9999.9, e.totalFlow[s]);
    else
      f.given[s] = kit::AddRealField(form, Place(s == 1 ? givenLabel : "", 9, 3, "99.99", 9, c), 0,
                                     99.99, b.SetShotTime);
    for (int k = 1; k <= 6; ++k) {
      const int row = kComponentRow + k - 1;
      f.percent[s][k] = kit::AddRealField(form, Place("", 0, 0, "999.99", row, c + kPercentOffset),
                                          0, 100, b.SetPercentage[k]);
      f.pressure[s][k] = kit::AddIntegerField(
          form, Place("", 0, 0, "999", row, c + kPressureOffset), 0, 600, b.SetPressure[k]);
    }
  }
  return f;
}

// The shot time (constant flow) or the total flow (constant shot time) and the flows the
// entered values give.
void DrawComputed(const MouldEdit& e, uint8_t mode) {
  // The label is the opposite of the one in BuildMouldForm, since this row shows the quantity that
  // is not typed.
  const std::string_view label =
      mode == kMouldEntryConstantFlow ? kTexts.timeLabel() : kTexts.flowLabel();
  kit::FastWrite(Fit(std::string(label), 18), 10, 3, kLabelAttr);
  for (int s = 1; s <= 3; ++s) {
    // Computes on a copy. Writing derived values into e would make an untouched mould look changed
    // when EditMould compares it with the original.
    services::ShotBlock b = e.record.Shot(s);
    ComputeShot(b, e.totalFlow[s], mode);
    const int c = kShotColumn[s];
    const std::string computed = mode == kMouldEntryConstantFlow
                                     ? platform::RealStr(b.SetShotTime, 5, 2)
                                     : platform::RealStr(TotalSetFlow(b), 6, 1);
    kit::FastWrite(Fit(computed, 6), 10, c, kWindowAttr);
    for (int k = 1; k <= 6; ++k)
      kit::FastWrite(platform::RealStr(b.SetFlow[k], 6, 1), kComponentRow + k - 1, c + kFlowOffset,
                     kWindowAttr);
  }
}

// Draws what stays the same during one edit; DrawComputed refreshes the rest on every pass.
void DrawMouldScreen(uint16_t mould, uint8_t mode) {
  DrawTexts(kMouldTexts, std::size(kMouldTexts));
  kit::FastWrite(platform::IntStr(mould, 4), kNumberRow, kNumberColumn, kWindowAttr);
  const VariantText& modeText =
      mode == kMouldEntryConstantFlow ? kTexts.constantFlow : kTexts.constantShotTime;
  kit::FastWrite(Fit(std::string(modeText()), 18), 2, 60, kLabelAttr);
  for (int k = 1; k <= 6; ++k) {
    const std::string name =
        std::to_string(k) + " " + services::ConfigRecord.Components[k].Name.str();
    kit::FastWrite(Fit(name, 17), kComponentRow + k - 1, 3, kLabelAttr);
  }
}

int RefusedField(const MouldFields& f, const MouldRefusal& r) {
  switch (r.fault) {
    case MouldFault::Position:
      return f.position;
    case MouldFault::Temperature:
      return f.temperature[r.component == 2 ? 2 : 1];
    case MouldFault::Percentage:
    case MouldFault::PercentSum:
      return f.percent[r.shot][r.component];
    case MouldFault::Pressure:
      return f.pressure[r.shot][r.component];
    default:
      // A missing or out-of-range time leads to the typed value, which in constant flow is the
      // total flow and not the time.
      return f.given[r.shot];
  }
}

// Another mould (1..1999; mould 0 stands nowhere) that has the position, or 0. The position
// table gives a position to the highest mould that has it.
uint16_t OtherMouldAt(uint16_t position, uint16_t mould) {
  // Reads the records in ascending order and returns the lowest match, leaving out the mould being
  // edited.
  for (uint16_t m = 1; m <= services::kHighestMould; ++m)
    if (m != mould &&
        services::MouldRecordOf(m, 0, services::MouldPages).PositionNumber == position)
      return m;
  return 0;
}

// A position newly given to the mould that another mould has: the operator is asked before
// the save (position 255 is always mould 255's).
bool PositionMayBeShared(uint16_t mould, uint16_t position, uint16_t before) {
  // Position 0 and an unchanged position need no question. Position 255 needs none because
  // CheckMouldRecord, which has to run first, has already refused it for other moulds.
  if (position == 0 || position == 255 || position == before) return true;
  const uint16_t other = OtherMouldAt(position, mould);
  if (other == 0) return true;
  return AskYesNo(SharedPositionQuestion(position, other));
}

// Puts the record into its page and writes the page's file at once: the next configuration
// load reads the page again from disk.
void StoreMould(uint16_t mould, const services::MouldRecord& record) {
  // The record is fetched again rather than kept from the start of the edit, because the search
  // for a shared position goes through other moulds in the same pager. The write below relies on
  // Page belonging to this mould.
  services::MouldRecordOf(mould, 1, services::MouldPages) = record;
  services::WriteMouldFile(services::MouldPages.Page);
  // The page is on disk now, so it no longer counts as changed.
  services::MouldPages.Changed = 0;
}

void EditMould(uint16_t mould) {
  const uint8_t mode = EntryMode();
  const bool readOnly = !HasRight(UserRight::Moulds);
  MouldEdit e, original;
  e.From(services::MouldRecordOf(mould, 0, services::MouldPages));
  // Taken before the form exists, as the reference for deciding whether anything was edited.
  original = e;
  kit::EntryForm form = NewForm(readOnly);
  kit::AddEntryCommand(form, kit::kKeyF5, kCompute);
  const MouldFields fields = BuildMouldForm(form, e, mode);
  DrawMouldScreen(mould, mode);
  bool refused = false;
  for (;;) {
    // A refusal stays on the legend row until the next command.
    if (!refused) ShowLegend(readOnly ? kSharedTexts.readOnlyLegend() : kTexts.formLegend());
    refused = false;
    DrawComputed(e, mode);
    if (kit::EditForm(form) != kLeave) continue;
    const services::MouldRecord entered = e.Entered();
    // The total flows are compared separately because the record does not contain them; otherwise
    // a new flow in constant flow mode would be lost without a question.
    if (!Differs(entered, original.Entered()) && !Differs(e.totalFlow, original.totalFlow)) break;
    // Asked before the check, so that an operator can drop invalid entries without first
    // correcting them.
    if (!AskSaveChanges()) break;
    const MouldRefusal refusal = CheckMouldRecord(entered, mould, e.totalFlow, mode);
    if (refusal.fault != MouldFault::None) {
      form.current = RefusedField(fields, refusal);
      ShowSetupRefusal(MouldFaultText(refusal.fault));
      refused = true;
      continue;
    }
    // Declining returns to the position field with all entries kept. No refusal is on show, so the
    // normal legend is drawn again.
    if (!PositionMayBeShared(mould, e.position, original.position)) {
      form.current = fields.position;
      continue;
    }
    services::MouldRecord stored = entered;
    // Only now do the derived values enter the record, so that the stored times and flows match
    // the entered weights and percentages.
    for (int s = 1; s <= 3; ++s) ComputeShot(stored.Shot(s), e.totalFlow[s], mode);
    StoreMould(mould, stored);
    break;
  }
  kit::DisposeEntryForm(form);
}

}  // namespace

Real6 TotalSetFlow(const services::ShotBlock& shot) {
  Real6 sum;
  for (int k = 1; k <= 6; ++k) sum += shot.SetFlow[k];
  return sum;
}

// Weights are in kg and flows in g/s, hence the factor 1000. In constant flow, 0.5 kg at 250 g/s
// with 60 and 40 % gives 2 s and flows of 150 and 100. In constant shot time, 0.5 kg in 2 s with
// 60 % gives 500 * 60 / 100 / 2 = 150 g/s.
void ComputeShot(services::ShotBlock& shot, Real6 totalFlow, uint8_t mode) {
  const Real6 w = shot.SetShotWeight;
  // A shot without weight loses its time and flows in both modes, so no old values remain in the
  // record.
  if (w.ToDouble() <= 0) {
    shot.SetShotTime = Real6();
    shot.SetFlow.Fill(Real6());
    return;
  }
  if (mode == kMouldEntryConstantFlow) {
    // A zero total flow gives time 0 instead of a division by zero.
    shot.SetShotTime = totalFlow.IsZero() ? Real6() : w * Real6(1000) / totalFlow;
    for (int k = 1; k <= 6; ++k) shot.SetFlow[k] = totalFlow * shot.SetPercentage[k] / Real6(100);
    return;
  }
  const Real6 t = shot.SetShotTime;
  for (int k = 1; k <= 6; ++k)
    shot.SetFlow[k] =
        t.IsZero() ? Real6() : w * Real6(1000) * shot.SetPercentage[k] / Real6(100) / t;
}

// Checks the fields of the whole mould first, then shots 1 to 3, and returns the first fault. The
// position is unsigned, so an upper limit is enough.
MouldRefusal CheckMouldRecord(const services::MouldRecord& record, uint16_t mould,
                              const platform::Array<Real6, 1, 3>& totalFlow, uint8_t mode) {
  const uint16_t position = record.PositionNumber;
  if (position > services::kHighestMould || (position == 255 && mould != 255))
    return {MouldFault::Position};
  if (!Between(record.SetMouldTemperature1, 0, 6553.5)) return {MouldFault::Temperature, 0, 1};
  if (!Between(record.SetMouldTemperature2, 0, 6553.5)) return {MouldFault::Temperature, 0, 2};
  for (int s = 1; s <= 3; ++s) {
    MouldRefusal r = CheckShot(record.Shot(s), totalFlow[s], mode, s);
    if (r.fault != MouldFault::None) return r;
  }
  return {};
}

std::string_view MouldFaultText(MouldFault fault) {
  return kTexts.faults[int(fault)]();
}

// Position 12 and mould 7 give "Position 12 is also mould 7. Save (Y/N)?"; the blanks come from
// the text pieces.
std::string SharedPositionQuestion(uint16_t position, uint16_t otherMould) {
  return std::string(kTexts.position()) + platform::IntStr(position) +
         std::string(kTexts.alsoMould()) + platform::IntStr(otherMould) +
         std::string(kTexts.save());
}

void MouldsScreen() {
  PerMouldScreen(kSharedTexts.mouldsHeader(), kMouldTexts[0], EditMould);
}

}  // namespace cycle
