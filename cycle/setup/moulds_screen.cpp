#include "cycle/setup/setup_moulds.h"

#include <sodium.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "cycle/setup/setup_menu.h"
#include "cycle/setup/setup_screens.h"
#include "cycle/setup/users.h"
#include "platform/kit/crt.h"
#include "platform/kit/entry_forms.h"
#include "platform/kit/keys.h"
#include "platform/kit/pick_list.h"
#include "platform/kit/windows.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace kit = platform::kit;
using platform::Real6;
using services::VariantText;

namespace {

struct SetupMouldsState {
  uint16_t mould = 1;                 // the mould the screens start from
  std::vector<uint16_t> namedMoulds;  // the moulds of the F2 list
};
platform::Global<SetupMouldsState> screens;

constexpr uint8_t kWindowAttr = 0x1F, kHeaderAttr = 0x1E, kLabelAttr = 0x1E;
constexpr uint8_t kNumberAttr = 0x70, kLegendAttr = 0x30;
constexpr uint8_t kEntryColors[kit::kEntryColorCount] = {0x1E, 0x1F, 0x70, 0x4F};
constexpr uint8_t kPickColors[kit::kPickColorCount] = {0x1F, 0x1F, 0x1E, 0x70, 0x1B, 0x3F};
constexpr int kLegendRow = 25, kNumberRow = 2, kNumberColumn = 12;
constexpr char kLeave = 'L', kCompute = 'C', kResetShots = 'S', kResetSet1 = '1', kResetSet2 = '2';

struct ScreenText {
  VariantText text;
  int row, column;
};

struct Texts {
  VariantText mouldsHeader, countersHeader;
  VariantText usersHeader;
  VariantText numberLegend, formLegend, countersLegend, usersLegend, readOnlyLegend;
  VariantText mouldRange, readOnly;
  VariantText constantFlow, constantShotTime;
  VariantText timeLabel, flowLabel;
  VariantText noLimit;
  VariantText position, alsoMould, save;
  VariantText faults[8];
};
const Texts kTexts = {
    {" Moulds ", " Moldes "},
    {" Counters ", " Contadores "},
    {" Users ", " Usuarios "},
    {" Enter Open   F2 Pick a mould   Esc Leave", " Enter Abrir   F2 Elegir molde   Esc Salir"},
    {" F5 Compute flows and time   Esc Leave", " F5 Calcular caudales y tiempo   Esc Salir"},
    {" F5 Reset shot counters   F7 Reset set 1   F8 Reset set 2   Esc Leave",
     " F5 Borrar disparos   F7 Borrar total 1   F8 Borrar total 2   Esc Salir"},
    {" A code stays until a new one is typed; Ctrl-Y removes it   Esc Leave",
     " El codigo se guarda hasta escribir otro; Ctrl-Y lo borra   Esc Salir"},
    {" Read only: no right to change   Esc Leave", " Solo lectura: sin derecho   Esc Salir"},
    {"Value must lie between 0 and 1999", "Valor entre 0 y 1999"},
    {"Read only: no right to change", "Solo lectura: sin derecho"},
    {"Constant flow", "Caudal const."},
    {"Constant shottime", "Tiempo constante "},
    {"Time (s)", "Tiempo (s)"},
    {"Total flow (g/s)", "Caudal total (g/s)"},
    {"no limit", "sin limite"},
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

// The window of a screen over rows 1..24, and the legend row saved beneath it.
class SetupWindow {
 public:
  explicit SetupWindow(std::string_view header) {
    legendBeneath_ = kit::SaveWindow(1, kLegendRow, 80, kLegendRow);
    window_ = kit::MakeWindow(1, 1, 80, 24, true, true, true, kWindowAttr, kWindowAttr, kHeaderAttr,
                              header);
    if (!legendBeneath_ || !window_ || !kit::DisplayWindow(window_)) services::FatalOutOfMemory();
  }
  ~SetupWindow() {
    kit::EraseTopWindow();
    kit::DisposeWindow(window_);
    kit::RestoreWindow(legendBeneath_);
  }
  SetupWindow(const SetupWindow&) = delete;
  SetupWindow& operator=(const SetupWindow&) = delete;

 private:
  kit::WindowPtr window_ = nullptr;
  kit::ScreenSave* legendBeneath_ = nullptr;
};

kit::EntryForm NewForm(bool readOnly) {
  kit::EntryForm form;
  kit::InitEntryForm(form, kit::EntryColorsOf(kEntryColors));
  form.clearFirst = true;
  form.escTakesValue = true;
  form.readOnly = readOnly;
  kit::AddEntryCommand(form, 0x001B, kLeave);
  return form;
}

template <class T>
bool Differs(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) != 0;
}

// ---- the F2 list --------------------------------------------------------------------

std::string NamedMouldLine(uint16_t item) {
  const uint16_t mould = screens->namedMoulds.at(item);
  const services::MouldRecord& r = services::MouldRecordOf(mould, 0, services::MouldPages);
  return " " + platform::IntStr(mould, 4) + "  " + r.MouldName.str();
}

// Pages through every mould file once; true with the mould chosen.
bool PickNamedMould(uint16_t& mould) {
  std::vector<uint16_t>& named = screens->namedMoulds;
  named.clear();
  for (uint16_t m = 0; m <= services::kHighestMould; ++m)
    if (services::MouldRecordOf(m, 0, services::MouldPages).MouldName.length != 0)
      named.push_back(m);
  kit::PickList list = kit::NewPickList(NamedMouldLine, 0, uint16_t(named.size()), 22, 4, 58, 22,
                                        kTexts.mouldsHeader(), kit::PickColorsOf(kPickColors));
  list.helpTopic = SetupHelpTopicBase + KeyMoulds;
  if (kit::RunPickList(list) != kit::kPickSelect || named.empty()) return false;
  mould = named[list.choice];
  return true;
}

// ---- the set values of a mould ----------------------------------------------------------

uint8_t EntryMode() {
  return services::ConfigRecord.SetupByte198 != 0 ? MouldEntryConstantShotTime
                                                  : MouldEntryConstantFlow;
}

bool Between(Real6 x, double low, double high) {
  return x.ToDouble() >= low && x.ToDouble() <= high;
}

// Half the last decimal the screen shows of a percentage.
constexpr double kPercentSlack = 0.005;

bool HeadAt100(const services::ShotBlock& b, int first) {
  Real6 sum = b.SetPercentage[first] + b.SetPercentage[first + 1] + b.SetPercentage[first + 2];
  return std::fabs(sum.ToDouble() - 100.0) <= kPercentSlack;
}

bool HeadAtZero(const services::ShotBlock& b, int first) {
  for (int k = first; k < first + 3; ++k)
    if (!b.SetPercentage[k].IsZero()) return false;
  return true;
}

MouldRefusal CheckShot(const services::ShotBlock& entered, Real6 totalFlow, uint8_t mode,
                       int shot) {
  for (int k = 1; k <= 6; ++k)
    if (!Between(entered.SetPercentage[k], 0, 100)) return {MouldFault::Percentage, shot, k};
  const bool none = HeadAtZero(entered, 1) && HeadAtZero(entered, 4);
  const bool oneHead = (HeadAt100(entered, 1) && HeadAtZero(entered, 4)) ||
                       (HeadAtZero(entered, 1) && HeadAt100(entered, 4));
  if (!none && !oneHead) return {MouldFault::PercentSum, shot, 1};
  for (int k = 1; k <= 6; ++k)
    if (entered.SetPressure[k] < 0 || entered.SetPressure[k] > 600)
      return {MouldFault::Pressure, shot, k};
  const Real6 given = mode == MouldEntryConstantFlow ? totalFlow : entered.SetShotTime;
  if (entered.SetShotWeight.ToDouble() > 0 && given.IsZero()) return {MouldFault::NoTime, shot};
  services::ShotBlock computed = entered;
  ComputeShot(computed, totalFlow, mode);
  const Real6 t = computed.SetShotTime;
  // Two decimals are what the cycle and the screen keep of a set time.
  if (!t.IsZero() && !Between(t, 0.02 - 1e-9, 99.99 + 1e-9)) return {MouldFault::SetTime, shot};
  return {};
}

// The fields of the mould form that a refusal sends the operator back to.
struct MouldFields {
  int position = 0, temperature[3] = {};
  int weight[4] = {}, given[4] = {}, percent[4][7] = {}, pressure[4][7] = {};
};

// The operator's copy of a mould: the record, its 16-bit numbers apart (a form edits them in
// place), and the total flows of the shots.
struct MouldEdit {
  services::MouldRecord record;
  uint16_t position = 0, robot = 0, special = 0;
  platform::Array<Real6, 1, 3> totalFlow;

  void From(const services::MouldRecord& r) {
    record = r;
    position = r.PositionNumber, robot = r.RobotNumber, special = r.SpecialFieldNumber;
    for (int s = 1; s <= 3; ++s) totalFlow[s] = TotalSetFlow(r.Shot(s));
  }
  // The record as the operator entered it (nothing computed yet).
  services::MouldRecord Entered() const {
    services::MouldRecord r = record;
    r.PositionNumber = position, r.RobotNumber = robot, r.SpecialFieldNumber = special;
    return r;
  }
};

constexpr int kShotColumn[4] = {0, 21, 41, 61};
constexpr int kPercentOffset = 0, kPressureOffset = 7, kFlowOffset = 11;
constexpr int kComponentRow = 13;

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
          uint16_t(SetupHelpTopicBase + KeyMoulds)};
}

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
      mode == MouldEntryConstantFlow ? kTexts.flowLabel() : kTexts.timeLabel();
  for (int s = 1; s <= 3; ++s) {
    services::ShotBlock& b = r.Shot(s);
    const int c = kShotColumn[s];
    if (s > 1) {
      Real6& pause = s == 2 ? r.PauseBeforeShot2 : r.PauseBeforeShot3;
      uint8_t& output = s == 2 ? r.PauseOutputShot2 : r.PauseOutputShot3;
      kit::AddRealField(form, Place(s == 2 ? kPause() : "", 7, 3, "99.99", 7, c), 0, 99.99, pause);
      kit::AddOffOnField(form, Place("", 0, 0, "XXX", 7, c + 7), output);
    }
    f.weight[s] = kit::AddRealField(form, Place(s == 1 ? kWeight() : "", 8, 3, "99.999", 8, c), 0,
                                    99.999, b.SetShotWeight);
    if (mode == MouldEntryConstantFlow)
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
  const std::string_view label =
      mode == MouldEntryConstantFlow ? kTexts.timeLabel() : kTexts.flowLabel();
  kit::FastWrite(Fit(std::string(label), 18), 10, 3, kLabelAttr);
  for (int s = 1; s <= 3; ++s) {
    services::ShotBlock b = e.record.Shot(s);
    ComputeShot(b, e.totalFlow[s], mode);
    const int c = kShotColumn[s];
    const std::string computed = mode == MouldEntryConstantFlow
                                     ? platform::RealStr(b.SetShotTime, 5, 2)
                                     : platform::RealStr(TotalSetFlow(b), 6, 1);
    kit::FastWrite(Fit(computed, 6), 10, c, kWindowAttr);
    for (int k = 1; k <= 6; ++k)
      kit::FastWrite(platform::RealStr(b.SetFlow[k], 6, 1), kComponentRow + k - 1, c + kFlowOffset,
                     kWindowAttr);
  }
}

void DrawMouldScreen(uint16_t mould, uint8_t mode) {
  DrawTexts(kMouldTexts, std::size(kMouldTexts));
  kit::FastWrite(platform::IntStr(mould, 4), kNumberRow, kNumberColumn, kWindowAttr);
  const VariantText& modeText =
      mode == MouldEntryConstantFlow ? kTexts.constantFlow : kTexts.constantShotTime;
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
      return f.given[r.shot];
  }
}

// Another mould (1..1999; mould 0 stands nowhere) that has the position, or 0. The position
// table gives a position to the highest mould that has it.
uint16_t OtherMouldAt(uint16_t position, uint16_t mould) {
  for (uint16_t m = 1; m <= services::kHighestMould; ++m)
    if (m != mould &&
        services::MouldRecordOf(m, 0, services::MouldPages).PositionNumber == position)
      return m;
  return 0;
}

// A position newly given to the mould that another mould has: the operator is asked before
// the save (position 255 is always mould 255's).
bool PositionMayBeShared(uint16_t mould, uint16_t position, uint16_t before) {
  if (position == 0 || position == 255 || position == before) return true;
  const uint16_t other = OtherMouldAt(position, mould);
  if (other == 0) return true;
  return AskYesNo(SharedPositionQuestion(position, other));
}

// Puts the record into its page and writes the page's file at once: the next configuration
// load reads the page again from disk.
void StoreMould(uint16_t mould, const services::MouldRecord& record) {
  services::MouldRecordOf(mould, 1, services::MouldPages) = record;
  services::WriteMouldFile(services::MouldPages.Page);
  services::MouldPages.Changed = 0;
}

void EditMould(uint16_t mould) {
  const uint8_t mode = EntryMode();
  const bool readOnly = !HasRight(UserRight::Moulds);
  MouldEdit e, original;
  e.From(services::MouldRecordOf(mould, 0, services::MouldPages));
  original = e;
  kit::EntryForm form = NewForm(readOnly);
  kit::AddEntryCommand(form, kit::kKeyF5, kCompute);
  const MouldFields fields = BuildMouldForm(form, e, mode);
  DrawMouldScreen(mould, mode);
  bool refused = false;
  for (;;) {
    // A refusal stays on the legend row until the next command.
    if (!refused) ShowLegend(readOnly ? kTexts.readOnlyLegend() : kTexts.formLegend());
    refused = false;
    DrawComputed(e, mode);
    if (kit::EditForm(form) != kLeave) continue;
    const services::MouldRecord entered = e.Entered();
    if (!Differs(entered, original.Entered()) && !Differs(e.totalFlow, original.totalFlow)) break;
    if (!AskSaveChanges()) break;
    const MouldRefusal refusal = CheckMouldRecord(entered, mould, e.totalFlow, mode);
    if (refusal.fault != MouldFault::None) {
      form.current = RefusedField(fields, refusal);
      ShowSetupRefusal(MouldFaultText(refusal.fault));
      refused = true;
      continue;
    }
    if (!PositionMayBeShared(mould, e.position, original.position)) {
      form.current = fields.position;
      continue;
    }
    services::MouldRecord stored = entered;
    for (int s = 1; s <= 3; ++s) ComputeShot(stored.Shot(s), e.totalFlow[s], mode);
    StoreMould(mould, stored);
    break;
  }
  kit::DisposeEntryForm(form);
}

// ---- the counters of a mould ------------------------------------------------------------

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

void DrawCounters(uint16_t mould, uint16_t preset, const services::ConsumptionRecordType& c) {
  DrawTexts(kCounterTexts, std::size(kCounterTexts));
  kit::FastWrite(platform::IntStr(mould, 4), kNumberRow, kNumberColumn, kWindowAttr);
  kit::FastWrite(Fit(preset >= services::kNoPresetLimit ? std::string(kTexts.noLimit()) : "", 12),
                 4, 38, kLabelAttr);
  auto number = [](int64_t v, int row, int column) {
    kit::FastWrite(platform::IntStr(v, 10), row, column, kWindowAttr);
  };
  number(c.GoodShotsOfMould[mould], 7, 26);
  number(c.FaultyShotsOfMould[mould], 7, 38);
  number(c.ExtraGoodShotsOfMould[mould], 8, 26);
  number(c.ExtraFaultyShotsOfMould[mould], 8, 38);
  number(c.GoodShots, 11, 26);
  number(c.FaultyShots, 11, 38);
  for (int k = 1; k <= 6; ++k) {
    const int row = 12 + k;
    const std::string name =
        std::to_string(k) + " " + services::ConfigRecord.Components[k].Name.str();
    kit::FastWrite(Fit(name, 17), row, 3, kLabelAttr);
    const Real6 values[4] = {c.TotalWeight[k], c.FaultyWeight[k], c.SecondTotalWeight[k],
                             c.SecondFaultyWeight[k]};
    for (int i = 0; i < 4; ++i)
      kit::FastWrite(platform::RealStr(values[i], 12, 2), row, 24 + 13 * i, kWindowAttr);
  }
}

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

void EditCounters(uint16_t mould) {
  if (!services::TakeConsumptionRecord()) services::FatalOutOfMemory();
  const bool readOnly = !HasRight(UserRight::Counters);
  uint16_t preset = services::PresetCounters[mould];
  // A heap copy: the record is 16 kB.
  auto copy = std::make_unique<services::ConsumptionRecordType>(*services::ConsumptionRecord);
  kit::EntryForm form = NewForm(readOnly);
  kit::AddEntryCommand(form, kit::kKeyF5, kResetShots);
  kit::AddEntryCommand(form, kit::kKeyF7, kResetSet1);
  kit::AddEntryCommand(form, kit::kKeyF8, kResetSet2);
  kit::AddWordField(form, {"", 0, 0, "99999", 4, 30, uint16_t(SetupHelpTopicBase + KeyCounters)}, 0,
                    0, preset);
  bool refused = false;
  for (;;) {
    DrawCounters(mould, preset, *copy);
    if (!refused) ShowLegend(readOnly ? kTexts.readOnlyLegend() : kTexts.countersLegend());
    refused = false;
    const char command = kit::EditForm(form);
    if (command != kLeave) {
      if (readOnly) {
        ShowSetupRefusal(kTexts.readOnly());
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
    const SetupRecord presets{&services::PresetCounters[mould], sizeof preset,
                              services::WritePresetFile};
    const SetupRecord consumption{services::ConsumptionRecord, sizeof *copy,
                                  services::WriteConsumptionFile};
    if ((!CopyChanged(presets, &preset) && !CopyChanged(consumption, copy.get())) ||
        !AskSaveChanges())
      break;
    SaveCopy(presets, &preset);
    SaveCopy(consumption, copy.get());
    break;
  }
  kit::DisposeEntryForm(form);
}

// ---- the users ----------------------------------------------------------------------------

constexpr int kFirstUserRow = 4, kNameColumn = 7, kCodeColumn = 33;
constexpr int kRightColumn[5] = {43, 50, 57, 64, 71};

const ScreenText kUserTexts[] = {
    {{"No", "Nr"}, 2, 3},
    {{"Name", "Nombre"}, 2, kNameColumn},
    {{"Code", "Codigo"}, 2, kCodeColumn},
    {{"Setup", "Ajust"}, 2, 42},
    {{"Moulds", "Moldes"}, 2, 49},
    {{"Counts", "Cont."}, 2, 56},
    {{"Users", "Usuar"}, 2, 63},
    {{"PLC", "PLC"}, 2, 71},
};
const VariantText kCodeTaken = {"Code already taken by another user",
                                "Codigo ya usado por otro usuario"};
const VariantText kWholeCode = {"Type the whole code again", "Vuelva a escribir el codigo"};

// What a code field holds while the stored code is kept: characters nobody can type.
const std::string kCodeKept(MaxCodeLength, '\x01');

// The operator's copy of the users: names and rights in place, and the code fields.
struct UsersEdit {
  services::UserTableType table;
  platform::Array<platform::PString<MaxCodeLength>, 0, LastUser> code;
  int codeField[LastUser + 1] = {};

  ~UsersEdit() { sodium_memzero(&code, sizeof code); }
};

void BuildUsersForm(kit::EntryForm& form, UsersEdit& e) {
  const uint16_t topic = SetupHelpTopicBase + KeyUsers;
  for (uint16_t u = 0; u <= LastUser; ++u) {
    services::UserRecord& r = e.table[u];
    const int row = kFirstUserRow + u;
    kit::AddTextField(form, {"", 0, 0, std::string(24, 'X'), row, kNameColumn, topic},
                      &r.Name.length, 35, false);
    e.codeField[u] =
        kit::AddHiddenField(form, {"", 0, 0, "XXXXXXXX", row, kCodeColumn, topic}, e.code[u]);
    if (u == 0) continue;  // the supervisor has every right
    uint8_t* rights[5] = {&r.SetupRight, &r.MouldsRight, &r.CountersRight, &r.UsersRight,
                          &r.PlcPageRight};
    for (int i = 0; i < 5; ++i)
      kit::AddOffOnField(form, {"", 0, 0, "XXX", row, kRightColumn[i], topic}, *rights[i]);
  }
}

void DrawUsersScreen() {
  DrawTexts(kUserTexts, std::size(kUserTexts));
  for (uint16_t u = 0; u <= LastUser; ++u) {
    const int row = kFirstUserRow + u;
    kit::FastWrite(platform::IntStr(u, 2), row, 3, kLabelAttr);
    if (u == 0)
      for (int column : kRightColumn) kit::FastWrite("On ", row, column, kWindowAttr);
  }
}

// The codes of the copy as they are to be stored; false with the field of the first code
// refused (a code left half typed over the kept one, or one another user has). Codes typed
// here are compared as typed; a kept one through its user's stored form, one derivation per
// pair.
bool ApplyCodes(UsersEdit& e, int& refusedField, std::string_view& why) {
  auto kept = [&e](uint16_t u) { return e.code[u].view() == kCodeKept; };
  for (uint16_t u = 0; u <= LastUser; ++u) {
    const std::string_view text = e.code[u].view();
    if (kept(u)) continue;
    if (text.find('\x01') != std::string_view::npos) {
      refusedField = e.codeField[u], why = kWholeCode();
      return false;
    }
    if (text.empty()) continue;
    for (uint16_t v = 0; v <= LastUser; ++v) {
      if (v == u) continue;
      const bool taken =
          kept(v) ? CodeMatches(e.table[v], v, text) : v < u && e.code[v].view() == text;
      if (taken) {
        refusedField = e.codeField[u], why = kCodeTaken();
        return false;
      }
    }
  }
  for (uint16_t u = 0; u <= LastUser; ++u)
    if (!kept(u)) SetUserCode(e.table[u], u, e.code[u].view());
  return true;
}

void EditUsers() {
  const bool readOnly = !HasRight(UserRight::Users);
  auto e = std::make_unique<UsersEdit>();
  e->table = services::UserTable;
  for (uint16_t u = 0; u <= LastUser; ++u)
    if (HasCode(e->table[u])) e->code[u] = kCodeKept;
  const auto originalCodes = e->code;
  kit::EntryForm form = NewForm(readOnly);
  BuildUsersForm(form, *e);
  DrawUsersScreen();
  bool refused = false;
  for (;;) {
    if (!refused) ShowLegend(readOnly ? kTexts.readOnlyLegend() : kTexts.usersLegend());
    refused = false;
    if (kit::EditForm(form) != kLeave) continue;
    if (!Differs(e->table, services::UserTable) && e->code == originalCodes) break;
    if (!AskSaveChanges()) break;
    // The codes go into a second copy, so that a refusal leaves the fields as typed.
    auto stored = std::make_unique<UsersEdit>(*e);
    int field = 0;
    std::string_view why;
    if (!ApplyCodes(*stored, field, why)) {
      form.current = field;
      ShowSetupRefusal(why);
      refused = true;
      continue;
    }
    services::UserTable = stored->table;
    services::WriteUserFile();
    break;
  }
  kit::DisposeEntryForm(form);
}

// A screen of one mould at a time: the mould number on the top row, then the mould's form,
// until Esc at the number.
void PerMouldScreen(std::string_view header, const ScreenText& numberLabel,
                    void (*edit)(uint16_t mould)) {
  SetupWindow window(header);
  uint16_t& mould = screens->mould;
  for (;;) {
    DrawTexts(&numberLabel, 1);
    if (!AskMouldNumber(mould)) break;
    kit::ClrScr();
    edit(mould);
    kit::ClrScr();
  }
}

}  // namespace

// ---- the formulas -------------------------------------------------------------------------

Real6 TotalSetFlow(const services::ShotBlock& shot) {
  Real6 sum;
  for (int k = 1; k <= 6; ++k) sum += shot.SetFlow[k];
  return sum;
}

void ComputeShot(services::ShotBlock& shot, Real6 totalFlow, uint8_t mode) {
  const Real6 w = shot.SetShotWeight;
  if (w.ToDouble() <= 0) {
    shot.SetShotTime = Real6();
    shot.SetFlow.Fill(Real6());
    return;
  }
  if (mode == MouldEntryConstantFlow) {
    shot.SetShotTime = totalFlow.IsZero() ? Real6() : w * Real6(1000) / totalFlow;
    for (int k = 1; k <= 6; ++k) shot.SetFlow[k] = totalFlow * shot.SetPercentage[k] / Real6(100);
    return;
  }
  const Real6 t = shot.SetShotTime;
  for (int k = 1; k <= 6; ++k)
    shot.SetFlow[k] =
        t.IsZero() ? Real6() : w * Real6(1000) * shot.SetPercentage[k] / Real6(100) / t;
}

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

std::string SharedPositionQuestion(uint16_t position, uint16_t otherMould) {
  return std::string(kTexts.position()) + platform::IntStr(position) +
         std::string(kTexts.alsoMould()) + platform::IntStr(otherMould) +
         std::string(kTexts.save());
}

// ---- the screens --------------------------------------------------------------------------

bool AskMouldNumber(uint16_t& mould) {
  std::string text = std::to_string(mould);
  bool fresh = true, refused = false;
  for (;;) {
    if (!refused) ShowLegend(kTexts.numberLegend());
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
      if (!text.empty() && std::stoi(text) <= services::kHighestMould) {
        mould = uint16_t(std::stoi(text));
        return true;
      }
      ShowSetupRefusal(kTexts.mouldRange());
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

void MouldsScreen() {
  PerMouldScreen(kTexts.mouldsHeader(), kMouldTexts[0], EditMould);
}

void CountersScreen() {
  PerMouldScreen(kTexts.countersHeader(), kCounterTexts[0], EditCounters);
}

void UsersScreen() {
  SetupWindow window(kTexts.usersHeader());
  EditUsers();
}

}  // namespace cycle
