#include "apps/sample_workdir.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "apps/help_files.h"
#include "cycle/pages/plc_page.h"
#include "machine/plc_values.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/datetime.h"
#include "platform/pascal/format.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/plc_event_file.h"
#include "services/preset_counters.h"
#include "services/variant.h"
#include "sim/cycle_sequencer.h"
#include "tools/service_main.h"
#include "viewer/search_form.h"
#include "viewer/shift_editor.h"

namespace apps {

namespace {

using platform::Real6;

// Components of the plant: head 1 doses polyol, isocyanate and a colour paste, head 2 a
// second polyol and isocyanate; the sixth component is not fitted.
struct ComponentSample {
  std::string_view name;
  bool flow, pressure, temperature;
};
constexpr ComponentSample kComponents[6] = {
    {"Polyol A", true, true, true}, {"Iso A", true, true, true}, {"Colour", true, false, false},
    {"Polyol B", true, true, true}, {"Iso B", true, true, true}, {"", false, false, false},
};

// One shot of a sample mould: set time, and the set flow (g/s) and set pressure (bar) of
// components 1..6.
struct ShotSample {
  double time;
  double flow[6];
  int16_t pressure[6];
};

struct MouldSample {
  uint16_t mould;
  std::string_view name;
  uint16_t robot, specialField;
  double mouldTemperature1, mouldTemperature2;
  double pauseBeforeShot2;
  ShotSample shots[2];
  uint16_t preset;
};

// The position of each sample mould is its mould number.
const MouldSample kMoulds[] = {
    {1,
     "Dashboard left",
     1,
     11,
     45.0,
     50.0,
     0.0,
     {{2.0, {110, 80, 10, 0, 0, 0}, {150, 160, 0, 0, 0, 0}}, {}},
     2500},
    {2,
     "Dashboard right",
     1,
     12,
     45.0,
     50.0,
     0.0,
     {{2.0, {110, 80, 10, 0, 0, 0}, {150, 160, 0, 0, 0, 0}}, {}},
     1200},
    {3,
     "Door panel",
     2,
     21,
     40.0,
     40.0,
     0.0,
     {{1.5, {0, 0, 0, 150, 100, 0}, {0, 0, 0, 140, 150, 0}}, {}},
     services::kNoPresetLimit},
    {4,
     "Armrest two-shot",
     3,
     31,
     40.0,
     45.0,
     1.0,
     {{1.0, {100, 50, 0, 0, 0, 0}, {150, 160, 0, 0, 0, 0}},
      {0.8, {0, 0, 0, 100, 100, 0}, {0, 0, 0, 140, 150, 0}}},
     services::kNoPresetLimit},
};

// The flow-counter cards count 10 a second per g/s, and the DAC boards make 0.1 g/s a step.
constexpr double kFlowCounterFactor = 0.1;
constexpr double kDacPerFlowUnit = 10000;  // DAC steps per 1000 g/s

void WriteConfiguration() {
  services::ConfigRecordType& c = services::ConfigRecord;
  c = services::ConfigRecordType{};
  for (int k = 1; k <= 6; ++k) {
    const ComponentSample& s = kComponents[k - 1];
    c.Components[k].Name = s.name;
    c.Components[k].FlowMeasured = s.flow;
    c.Components[k].PressureMeasured = s.pressure;
    c.Components[k].TemperatureMeasured = s.temperature;
    c.Components[k].Regulated = s.flow;
    c.Components[k].FlowMode = services::kFlowModeFrequency;
  }
  c.ShowTotalShotCounter = 1;
  c.MultiShotMoulds = 1;
  c.PresetCountersKept = 1;
  c.SamplesChannels0To3 = 8;
  c.SamplesChannels4To7 = 8;
  c.ScreenTitle = "Dosing machine 1 - simulated plant";
  // The PLC on COM1 (3964R with RK512): the position telegram comes from data block 11, the
  // robot telegram goes to block 10, names and barcodes would come from block 12.
  c.PlcPresent = 1;
  c.AlarmPassesBeforeShotEnd = 3;
  c.DayLogOn = 1;
  c.ControlLogOn = 1;
  c.ShowSpecialField = 1;
  c.SpecialFieldLabel = "Variant";
  c.IdleTimeSeconds = 600;
  c.StatusLineShown = 1;
  c.PlcProtocol = services::kProtocol3964R;
  c.FlowCard2Present = 1;
  c.IdleAlarmSeconds = 900;
  c.HeadOpenTimeout[1] = Real6(2.0);
  c.HeadOpenTimeout[2] = Real6(2.0);
  c.PlcSendBlock = 10;
  c.PlcPositionBlock = 11;
  c.PlcMouldNameBlock = 12;
  c.PlcOnCom1 = 1;
  // F4 shows the PLC's display words.
  c.PlcDisplayPage = 1;
  c.ControlLogInterval = 2;
  services::WriteConfigFile();
}

void WriteMachineConstants() {
  services::SystemRecordType& s = services::SystemRecord;
  s = services::SystemRecordType{};
  for (int k = 1; k <= 6; ++k) {
    s.Density[k] = Real6(1.0);
    s.FlowCounterFactor[k] = Real6(kFlowCounterFactor);
  }
  // The screens of each cycle go to the printer at its end.
  s.PrintMode = services::kPrintAfterClosing;
  services::WriteSystemFile();

  services::ToleranceRecordType& t = services::ToleranceRecord;
  t = services::ToleranceRecordType{};
  for (int k = 1; k <= 6; ++k) t.SetTemperature[k] = Real6(25.0);
  t.FlowAlarmTolerance = Real6(10);
  t.PressureAlarmTolerance = Real6(15);
  t.MouldTemperatureAlarmTolerance = Real6(10);
  t.TemperatureAlarmTolerance = Real6(20);
  t.ShotTimeTolerance = Real6(0.2);
  t.WeightAlarmTolerance = Real6(5);
  t.WeightWarningTolerance = Real6(3);
  t.FlowWarningTolerance = Real6(5);
  t.PressureWarningTolerance = Real6(8);
  t.MouldTemperatureWarningTolerance = Real6(5);
  t.TemperatureWarningTolerance = Real6(10);
  t.SetupValue126 = 1;
  services::WriteToleranceFile();

  services::ServoParametersType& v = services::ServoParameters;
  v = services::ServoParametersType{};
  for (int k = 1; k <= 6; ++k) {
    services::ServoBlock& b = v.Components[k];
    b.MinimumFlow = Real6(5);
    b.MaximumFlow = Real6(400);
    b.FirstStepDelay = Real6(0.3);
    b.StepInterval = Real6(0.1);
    b.DacPerFlowUnit = Real6(kDacPerFlowUnit);
    b.RegulatorGain = Real6(5000);
  }
  services::WriteServoFile();
}

void FillShot(services::ShotBlock& block, const ShotSample& s) {
  block.SetShotTime = Real6(s.time);
  double total = 0;
  for (double f : s.flow) total += f;
  // kg: the flows of the shot over its set time, all densities 1.
  block.SetShotWeight = Real6(total * s.time / 1000.0);
  for (int k = 1; k <= 6; ++k) {
    block.SetFlow[k] = Real6(s.flow[k - 1]);
    block.SetPercentage[k] = Real6(total > 0 ? s.flow[k - 1] * 100.0 / total : 0.0);
    block.SetPressure[k] = s.pressure[k - 1];
  }
}

void WriteMoulds() {
  if (!services::TakeMouldPageBuffer()) services::FatalOutOfMemory();
  services::FormDataFile& page = *services::MouldPageBuffer;
  page = services::FormDataFile{};
  for (const MouldSample& s : kMoulds) {
    services::MouldRecord& m = page.Moulds[s.mould];
    m.MouldName = s.name;
    m.RobotNumber = s.robot;
    m.SpecialFieldNumber = s.specialField;
    m.SetMouldTemperature1 = Real6(s.mouldTemperature1);
    m.SetMouldTemperature2 = Real6(s.mouldTemperature2);
    m.PauseBeforeShot2 = Real6(s.pauseBeforeShot2);
    m.PositionNumber = s.mould;
    FillShot(m.Shot1, s.shots[0]);
    FillShot(m.Shot2, s.shots[1]);
  }
  services::WriteMouldFile(0);
  // The other nineteen files hold no moulds yet.
  page = services::FormDataFile{};
  for (uint8_t n = 1; n < services::kHighestMould / services::kMouldsPerFile + 1; ++n)
    services::WriteMouldFile(n);
}

void WriteCounters() {
  services::PresetCounters.Fill(services::kNoPresetLimit);
  for (const MouldSample& s : kMoulds) services::PresetCounters[s.mould] = s.preset;
  services::WritePresetFile();

  if (!services::TakeConsumptionRecord()) services::FatalOutOfMemory();
  *services::ConsumptionRecord = services::ConsumptionRecordType{};
  services::WriteRecordFile("Forbrug.dat", services::ConsumptionRecord,
                            sizeof(services::ConsumptionRecordType));
}

void WriteUsers() {
  services::UserTable = services::UserTableType{};
  // The supervisor alone, with no code: no log-in is asked for.
  services::UserTable[0].Name = "Supervisor";
  services::WriteUserFile();
}

void WriteUnitTables() {
  // No PLC events yet.
  machine::PlcEventIndex = 0;
  machine::PreviousFaultBits.Fill(0);
  machine::PlcEventRing.Fill(services::PlcEventRecord{});
  machine::PreviousMessageBits.Fill(0);
  services::WritePlcEventFile();

  services::ProfileSettings = services::ProfileSettingsType{};
  services::WriteProfileSettingsFile();

  // The display words the simulated PLC reports, on the PLC page (F4).
  services::PlcDisplayDefinitions = services::PlcDisplayDefinitionTable{};
  for (int i = 1; i <= 11; ++i) {
    const sim::PlcDisplayWord& w = sim::kPlcDisplayWords[i - 1];
    cycle::PlcPageDefinition page{};
    page.Label = w.label;
    page.Unit = w.unit;
    page.Decimals = w.decimals;
    std::memcpy(services::PlcDisplayDefinitions[i].PageBytes, &page, sizeof(page));
    services::PlcDisplayDefinitions[i].Coding = w.coding;
  }
  services::WriteRecordFile("SideConf.dat", &services::PlcDisplayDefinitions,
                            sizeof(services::PlcDisplayDefinitions));

  // Colour, trim, side and series of a part, as a barcode would select them.
  constexpr std::string_view kBarcodeTexts[4][4] = {
      {"Black", "Grey", "Beige", "Red"},
      {"Standard", "Sport", "", ""},
      {"Left", "Right", "", ""},
      {"Series A", "Series B", "Series C", ""},
  };
  services::BarcodeTextTable = services::BarcodeTextTableType{};
  for (int list = 1; list <= 4; ++list)
    for (int i = 0; i < 4; ++i) services::BarcodeTextTable[list][i] = kBarcodeTexts[list - 1][i];
  services::WriteBarcodeTextFile();

  if (!services::TakeIULogImage() || !services::TakeMultiPositionTable())
    services::FatalOutOfMemory();
  *services::IULogImage = services::IULogImageType{};
  // Through the one-record writer: the IU log's own writer answers a failure with a box.
  services::WriteRecordFile("IULog.dat", services::IULogImage, sizeof(services::IULogImageType));
  *services::MultiPositionTable = services::MultiPositionTableType{};
  services::WriteMultiPositionFile();

  // The fan filter was cleaned the day the directory was made, so the setup menu does not
  // ask for it at once.
  services::FilterHistory = services::FilterHistoryType{};
  services::FilterHistory[1].UserName = "Supervisor";
  services::FilterHistory[1].Day = platform::kit::Today();
  services::WriteRecordFile("FILTER.DAT", &services::FilterHistory,
                            sizeof(services::FilterHistoryType));
}

// "ErrText.dat": a line for every alarm and warning code the collector raises, and for the
// PLC fault and message bits the sample plant's PLC uses (1 to 16 of each), so that the
// error-buffer page and the warning report show words. Each line is the number, blanks up to
// column 5, and the text from column 6; a line that begins with a blank is a comment.
struct ErrorTextSample {
  uint16_t code;
  std::string english;
  std::string spanish;
};

constexpr int kPlcBitsUsed = 16;

std::vector<ErrorTextSample> ErrorTexts() {
  std::vector<ErrorTextSample> t;
  const auto band = [&t](uint16_t code, const std::string& en, const std::string& es) {
    t.push_back({code, en + " above its high limit", es + " sobre limite alto"});
    t.push_back(
        {static_cast<uint16_t>(code + 1), en + " below its low limit", es + " bajo limite bajo"});
  };
  for (int k = 1; k <= 6; ++k)
    band(static_cast<uint16_t>(2 * k - 1), "Flow of component " + std::to_string(k),
         "Caudal componente " + std::to_string(k));
  for (int k = 1; k <= 6; ++k)
    band(static_cast<uint16_t>(11 + 2 * k), "Temperature of component " + std::to_string(k),
         "Temperatura componente " + std::to_string(k));
  for (int k = 1; k <= 6; ++k)
    band(static_cast<uint16_t>(23 + 2 * k), "Pressure of component " + std::to_string(k),
         "Presion componente " + std::to_string(k));
  band(37, "Mould temperature 1", "Temperatura molde 1");
  band(39, "Mould temperature 2", "Temperatura molde 2");
  t.push_back({41, "Shot time of mixing head 1 above its maximum",
               "Tiempo inyeccion cabezal 1 sobre maximo"});
  t.push_back({42, "Shot time of mixing head 1 below its minimum",
               "Tiempo inyeccion cabezal 1 bajo minimo"});
  t.push_back({43, "Shot time of mixing head 2 above its maximum",
               "Tiempo inyeccion cabezal 2 sobre maximo"});
  t.push_back({44, "Shot time of mixing head 2 below its minimum",
               "Tiempo inyeccion cabezal 2 bajo minimo"});
  t.push_back({45, "Preset counter of the mould has run down to 0",
               "Contador preseleccion del molde en 0"});
  t.push_back({47, "Shot weight below its low limit", "Peso inyeccion bajo limite bajo"});
  t.push_back({48, "Mixing head 1 did not open in time", "Cabezal 1 no abrio a tiempo"});
  t.push_back({49, "The position received has no mould", "Posicion recibida sin molde"});
  t.push_back({50, "A set flow lies outside the range of its regulator",
               "Caudal nominal fuera del rango del regulador"});
  t.push_back({52, "Shot weight above its high limit", "Peso inyeccion sobre limite alto"});
  t.push_back({57, "Mixing head 2 did not open in time", "Cabezal 2 no abrio a tiempo"});
  t.push_back({58, "Total weight above its high limit", "Peso total sobre limite alto"});
  t.push_back({59, "Total weight below its low limit", "Peso total bajo limite bajo"});
  t.push_back({60, "Total time above its high limit", "Tiempo total sobre limite alto"});
  t.push_back({61, "Total time below its low limit", "Tiempo total bajo limite bajo"});
  for (int n = 1; n <= kPlcBitsUsed; ++n)
    t.push_back({static_cast<uint16_t>(1000 + n), "PLC fault " + std::to_string(n),
                 "Fallo PLC " + std::to_string(n)});
  for (int n = 1; n <= kPlcBitsUsed; ++n)
    t.push_back({static_cast<uint16_t>(2000 + n), "PLC message " + std::to_string(n),
                 "Mensaje PLC " + std::to_string(n)});
  return t;
}

// The files of the viewer and the service program, so that both start at their form and menu:
// the shifts 06-14, 14-22 and 22-06, the criteria as Alt+D sets them, and the service
// program's search parameters as its first start writes them (the zero record). A file that
// is there already is the operator's and stays as it is.
void WriteViewerFiles() {
  if (!platform::dos::FileExists(viewer::kShiftFileName)) {
    constexpr int kHour = 3600;
    viewer::ShiftTableType shifts{};
    for (int s = 1; s <= 3; ++s) {
      shifts[s].From = (6 + 8 * (s - 1)) * kHour;
      shifts[s].To = (6 + 8 * s) % 24 * kHour;
    }
    services::WriteRecordFile(viewer::kShiftFileName, &shifts, sizeof shifts);
  }
  if (!platform::dos::FileExists(viewer::kCriteriaFileName)) {
    viewer::SearchCriteria = viewer::SearchCriteriaRecord{};
    viewer::ResetCriteria();
    viewer::WriteCriteriaFile();
    viewer::SearchCriteria = viewer::SearchCriteriaRecord{};
  }
  if (!platform::dos::FileExists(tools::kServiceParameterFile)) {
    const viewer::SearchCriteriaRecord zero{};
    services::WriteRecordFile(tools::kServiceParameterFile, &zero, sizeof zero);
  }
}

// ---- every write checked --------------------------------------------------------------------

// The files the sample writes.
std::vector<std::string> SampleFileNames() {
  std::vector<std::string> names = {
      "CONFIG.DAT",   "BRUGER.DAT",   "FORVALG.DAT", "FORBRUG.DAT",  "TOLERANC.DAT", "SYSTEM.DAT",
      "SERVO.DAT",    "PLCELAST.DAT", "DBINDS.DAT",  "SIDECONF.DAT", "STREGK.DAT",   "IULOG.DAT",
      "FLERPLAS.DAT", "FILTER.DAT",   "ERRTEXT.DAT", "TEXTF7.TXT",   "TEXTF8.TXT",   "TEXTF9.TXT",
      "TEXTF10.TXT",  "SKIFTEH.DAT",  "NORMALP.DAT", "TROVAL.DAT"};
  for (int n = 0; n < services::kHighestMould / services::kMouldsPerFile + 1; ++n)
    names.push_back("FORMDA" + std::to_string(n) + ".DAT");
  for (int i = 0; i < kHelpFileCount; ++i) names.emplace_back(kHelpFiles[i].name);
  return names;
}

struct SampleState {
  std::vector<std::string> there;  // sample files the folder held before: kept
};
SampleState sample;

std::string Reason(int error) {
  namespace dos = platform::dos;
  switch (error) {
    case dos::kDiskFull:
      return "the disk is full";
    case dos::kAccessDenied:
      return "access denied";
    case dos::kPathNotFound:
      return "path not found";
    case dos::kTooManyOpenFiles:
      return "too many open files";
    default:
      return "I/O error " + std::to_string(error);
  }
}

// A write of the sample failed: what it made goes again, so that the next start, on a disk
// with room, finds a folder without data and gets the whole sample; one line says which
// file and why, and the program ends.
[[noreturn]] void SampleFailed(std::string_view file, int error) {
  namespace dos = platform::dos;
  for (const std::string& name : SampleFileNames()) {
    if (std::find(sample.there.begin(), sample.there.end(), name) != sample.there.end()) continue;
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, name);
    if (dos::FileExists(name)) dos::Erase(f);
  }
  platform::kit::WriteLn("Sample data not written: " + platform::StrUpCase(file) + ": " +
                         Reason(error));
  platform::Halt(255);
}

// After the writers of the collector: the first of their saves that failed, if any.
void CheckSaves() {
  std::string file;
  if (int error = services::FirstSaveError(file)) SampleFailed(file, error);
}

// After a text file: the I/O result of its writes and its close.
void CheckText(std::string_view file) {
  if (int error = platform::dos::IOResult()) SampleFailed(file, error);
}

void WriteErrorTexts() {
  platform::dos::TextFile f;
  platform::dos::Assign(f, "ErrText.dat");
  platform::dos::Rewrite(f);
  platform::dos::WriteLn(f, services::IsSpanish() ? " Textos de alarmas y avisos"
                                                  : " Texts of the alarms and warnings");
  for (const ErrorTextSample& e : ErrorTexts()) {
    std::string number = platform::IntStr(e.code);
    number.resize(5, ' ');
    platform::dos::WriteLn(f, number + (services::IsSpanish() ? e.spanish : e.english));
  }
  platform::dos::Close(f);
  CheckText("ErrText.dat");
}

// The operator's notes that F7 to F10 open in the editor (F10 may save its file). A note
// that is there already is the operator's own and stays as it is.
void WriteNoteFiles() {
  for (int key = 7; key <= 10; ++key) {
    const std::string name = "TEXTF" + std::to_string(key) + ".TXT";
    if (platform::dos::FileExists(name)) continue;
    platform::dos::TextFile f;
    platform::dos::Assign(f, name);
    platform::dos::Rewrite(f);
    if (services::IsSpanish()) {
      platform::dos::WriteLn(f, "Notas F" + std::to_string(key));
      platform::dos::WriteLn(f, key == 10 ? "Este texto se puede cambiar y guardar."
                                          : "Este texto solo se puede leer.");
    } else {
      platform::dos::WriteLn(f, "Notes F" + std::to_string(key));
      platform::dos::WriteLn(
          f, key == 10 ? "This text may be changed and saved." : "This text can only be read.");
    }
    platform::dos::Close(f);
    CheckText(name);
  }
}

// The tables go back to the zeros a program starts with, so that what the collector does
// before its first configuration load (the early serial set-up) is as on any start.
void ClearTables() {
  services::ConfigRecord = services::ConfigRecordType{};
  services::SystemRecord = services::SystemRecordType{};
  services::ToleranceRecord = services::ToleranceRecordType{};
  services::ServoParameters = services::ServoParametersType{};
  services::UserTable = services::UserTableType{};
  services::PresetCounters.Fill(0);
  services::BarcodeTextTable = services::BarcodeTextTableType{};
  *services::MouldPageBuffer = services::FormDataFile{};
}

// The collector's data files, as a directory search finds them (day logs and control logs
// by their folders). A working directory that holds any one of them is a plant's: one that
// lacks only "Config.dat" gets the collector's missing-configuration message and wait, and
// every other file stays as it is.
constexpr std::string_view kCollectorDataFiles[] = {
    "CONFIG.DAT",  "BRUGER.DAT", "FORMDA*.DAT",  "FORVALG.DAT",  "FORBRUG.DAT",  "TOLERANC.DAT",
    "SYSTEM.DAT",  "SERVO.DAT",  "PLCELAST.DAT", "IULOG.DAT",    "PLCBCONF.DAT", "PLCBOER.DAT",
    "DBINDS.DAT",  "CTRLLP.DAT", "STREGK.DAT",   "SIDECONF.DAT", "FLERPLAS.DAT", "FILTER.DAT",
    "ERRTEXT.DAT", "LOG\\*.*",   "CTRLLOG\\*.*"};

bool HoldsCollectorData() {
  namespace dos = platform::dos;
  constexpr uint8_t kFiles = dos::kReadOnly | dos::kHidden | dos::kSysFile | dos::kArchive;
  for (std::string_view pattern : kCollectorDataFiles) {
    dos::SearchRec found;
    dos::FindFirst(pattern, kFiles, found);
    if (dos::DosError == 0) return true;
  }
  return false;
}

}  // namespace

bool SampleWorkDirWanted() {
  if (platform::pc().SettingNumber("SAMPLE_DATA", 1, 0, 1) == 0) return false;
  return !HoldsCollectorData();
}

void FillSampleWorkDir() {
  sample.there.clear();
  for (const std::string& name : SampleFileNames())
    if (platform::dos::FileExists(name)) sample.there.push_back(name);
  services::ClearSaveErrors();
  WriteConfiguration();
  WriteUsers();
  WriteMoulds();
  WriteCounters();
  WriteMachineConstants();
  WriteUnitTables();
  WriteViewerFiles();
  CheckSaves();
  WriteErrorTexts();
  std::string helpFile;
  if (int error = WriteHelpFiles(&helpFile)) SampleFailed(helpFile, error);
  WriteNoteFiles();
  ClearTables();
  // The folders of the day log and the control log; a folder that is there already is left
  // alone. The collector numbers its control-log files from 1 in an empty folder.
  platform::dos::MkDir("LOG");
  platform::dos::IOResult();
  platform::dos::MkDir("CTRLLOG");
  platform::dos::IOResult();
}

}  // namespace apps
