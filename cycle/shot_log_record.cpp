/*
 * Fills one log record for the shot just made and supplies the column texts that name the record's
 * fields. BuildLogRecord takes no shot data as arguments: it reads the current mould, shot and
 * head, the actual values, the PLC values and the configuration records from shared state, so all
 * of these have to be up to date before the call. The record buffers and cycle totals live in one
 * module state and are reached through two references. The column table is separate from the
 * records; it is built once per language and then only looked up.
 */
#include "cycle/shot_log_record.h"

#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/error_buffer.h"
#include "cycle/flow_measurement.h"
#include "cycle/mould_values.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "services/config_records.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"
#include "services/variant.h"

namespace cycle {

namespace {
struct ShotLogState {
  ShotRecordsType records;
  CycleTotalsType totals;
};
platform::Global<ShotLogState> shotLog;

using platform::Real6;

// Alarm codes that have a bit in the record's alarm set.
constexpr uint16_t kHighestLoggedAlarm = 64;
// The PLC receive bytes the record keeps after a stop request: 18..37.
constexpr int kFirstPlcByte = 18;

// Takes the consumption record on first need. The dereference relies on TakeConsumptionRecord
// having set the pointer.
services::ConsumptionRecordType& Consumption() {
  if (services::ConsumptionRecord == nullptr) services::TakeConsumptionRecord();
  return *services::ConsumptionRecord;
}

// Sets the alarm bits of the codes in the error buffer, up to its first empty slot.
void RecordAlarms(ShotLogRecord& rec) {
  for (uint16_t slot = 0; slot <= kLastErrorSlot; ++slot) {
    const uint16_t code = ErrorBuffer.ErrorCodes[slot];
    if (code == 0) break;
    // Codes above 64 have no bit in the eight bytes; they are skipped rather than ending the scan,
    // so later codes still count.
    if (code > kHighestLoggedAlarm) continue;
    // Code 42 gives byte 41 / 8 = 5 and bit 41 % 8 = 1. Bits are only ever added, so a repeated
    // code does no harm, but the caller must clear the set first.
    rec.AlarmSet[(code - 1) / 8] |= static_cast<uint8_t>(1u << ((code - 1) % 8));
  }
}

// The column table: one builder for both variants, which differ only in entries 1 to 6.
constexpr const char* kBlank = "          ";

// Headings are padded to ten characters, the full width of a LogColumn heading. The list text
// carries its entry number typed in, so the row at index i has to stay the one for entry i + 1, in
// both languages.
struct ColumnText {
  const char* heading1;
  const char* heading2;
  const char* heading3;
  const char* list;
};

const ColumnText kFirstColumnsEnglish[6] = {
    {"   Date   ", kBlank, kBlank, " 1 Date"},
    {"   Time   ", kBlank, kBlank, " 2 Time"},
    {" Mould No ", kBlank, kBlank, " 3 Mould No"},
    {"  Mould   ", " Position ", kBlank, " 4 Mouldposition"},
    {"  Mould   ", "  Name    ", kBlank, " 5 Mould name"},
    {"  Shot    ", " Counter  ", kBlank, " 6 Shotcounter"},
};
const ColumnText kFirstColumnsSpanish[6] = {
    {"   Dia    ", kBlank, kBlank, " 1 Dia"},
    {"   Hora   ", kBlank, kBlank, " 2 Hora"},
    {" Molde No ", kBlank, kBlank, " 3 Molde No"},
    {"  Molde   ", " Posicion ", kBlank, " 4 Posicion molde"},
    {"  Molde   ", "  Nomb    ", kBlank, " 5 Nomb molde"},
    {"  cola    ", " Contador ", kBlank, " 6 Contador col"},
};

// Replaces all four texts of an entry, so the last call for an entry wins. Headings hold 10
// characters and the list text 18; the longest built here, such as "22 Pressure comp1", has 17.
void Put(LogColumnTableType& table, int entry, std::string h1, std::string h2, std::string h3,
         std::string list) {
  table[entry].Heading1 = h1;
  table[entry].Heading2 = h2;
  table[entry].Heading3 = h3;
  table[entry].ListText = list;
}

// Pads to two characters, so that 8 becomes " 8" and lines up with the typed numbers of the first
// entries.
std::string Number2(int n) {
  return (n < 10 ? " " : "") + std::to_string(n);
}

// The set (from entry set) and actual (from entry actual) columns of one value block.
void PutValueBlock(LogColumnTableType& table, int set, int actual) {
  const std::string digit[7] = {"", "1", "2", "3", "4", "5", "6"};
  // Offsets follow the field order of ValueBlock. From 8 the set pass fills weight 8, time 9,
  // flows 10..15, percentages 16..21, pressures 22..27 and temperatures 28..33; from 40 the actual
  // pass ends at 66.
  for (int pass = 0; pass < 2; ++pass) {
    const int first = pass == 0 ? set : actual;
    const std::string who = pass == 0 ? "  Set     " : " Actual   ";
    Put(table, first, pass == 0 ? "  Set     " : "  Actual  ",
        pass == 0 ? " Weight   " : "  Weight  ", "   Kg.    ", Number2(first) + " Weight");
    Put(table, first + 1, pass == 0 ? "  Set     " : "  Actual  ", " Shottime ", "  Sec.    ",
        Number2(first + 1) + " Shottime");
    for (int k = 1; k <= 6; ++k) {
      const int flow = first + 1 + k;
      const int percent = first + 7 + k;
      Put(table, flow, who, "Flow comp" + digit[k], "  Gr/S    ",
          Number2(flow) + " Flow comp" + digit[k]);
      Put(table, percent, who, " Procent  ", " Comp" + digit[k] + " %  ",
          Number2(percent) + " Procent comp" + digit[k]);
    }
    // The actual pressures leave entry 59 empty: 54..58 and 60.
    for (int k = 1; k <= 6; ++k) {
      // For the sixth actual pressure this is 40 + 13 + 6 + 1 = 60; the other five get no extra
      // step.
      const int pressure = first + 13 + k + (pass == 1 && k == 6 ? 1 : 0);
      Put(table, pressure, who, k < 6 ? " Press    " : " Press.   ", " Comp" + digit[k] + " Bar",
          Number2(pressure) + " Pressure comp" + digit[k]);
    }
    for (int k = 1; k <= 6; ++k) {
      // Adding pass moves the actual temperatures up by one to 61..66; without it component 1
      // would overwrite the pressure in entry 60.
      const int temperature = first + 19 + k + pass;
      Put(table, temperature, who, "  Temp.   ", " Comp" + digit[k] + " C\xF8 ",
          Number2(temperature) + " Temp. comp" + digit[k]);
    }
  }
}

LogColumnTableType BuildColumnTable(const ColumnText (&first)[6]) {
  LogColumnTableType table{};
  // Blanks every entry first, so those that no later call fills (38, 39 and 59) still have
  // full-width headings and an empty list text.
  for (int entry = 1; entry <= 74; ++entry) Put(table, entry, kBlank, kBlank, kBlank, "");
  for (int i = 0; i < 6; ++i)
    Put(table, i + 1, first[i].heading1, first[i].heading2, first[i].heading3, first[i].list);
  Put(table, 7, " Preset   ", " Counter  ", kBlank, " 7 Presetcounter");
  PutValueBlock(table, 8, 40);
  Put(table, 34, "  Set     ", "  Robot   ", "  No      ", "34 Robot No");
  Put(table, 35, "  Set     ", " Mould1.  ", kBlank, "35 Mould 1");
  Put(table, 36, "  Set     ", " Mould2.  ", kBlank, "36 Mould 2");
  Put(table, 37, " Special  ", "  felt    ", kBlank, "37 Specialfelt");
  Put(table, 67, " Actual   ", " Mould1.  ", kBlank, "67 Mould 1");
  Put(table, 68, " Actual   ", " Mould2.  ", kBlank, "68 Mould 2");
  for (int k = 1; k <= 6; ++k) {
    const std::string d = std::to_string(k);
    Put(table, 68 + k, " Density  ", " Comp " + d + "   ", kBlank,
        std::to_string(68 + k) + " Dens." + d + " ");
  }
  return table;
}

}  // namespace

// Both references are bound during static initialisation and need shotLog, so they must stay
// defined after it.
ShotRecordsType& ShotRecords = shotLog->records;
CycleTotalsType& CycleTotals = shotLog->totals;

const LogColumnTableType& LogColumnTable() {
  // The first call builds both tables; the language is asked on each call, so a change of variant
  // needs no rebuild.
  static const LogColumnTableType english = BuildColumnTable(kFirstColumnsEnglish);
  static const LogColumnTableType spanish = BuildColumnTable(kFirstColumnsSpanish);
  return services::IsSpanish() ? spanish : english;
}

void BuildLogRecord(ShotLogRecord& Rec) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  const services::SystemRecordType& system = services::SystemRecord;
  const services::ToleranceRecordType& tolerance = services::ToleranceRecord;
  const services::MouldRecord& mould =
      services::MouldRecordOf(CurrentMould, 0, services::MouldPages);
  services::ConsumptionRecordType& consumption = Consumption();

  Rec.RecordDate = platform::kit::Today();
  Rec.RecordTime = platform::kit::CurrentTime();
  Rec.MouldNumber = CurrentMould;
  Rec.PositionNumber = ActualValues.Position;
  // The cast to 16 bits comes before the widening to the 32-bit field, so the stored counters lie
  // in 0..65535 and are never negative.
  Rec.MouldShotCounter = static_cast<uint16_t>(consumption.GoodShotsOfMould[CurrentMould]);
  Rec.PresetCounter = static_cast<uint16_t>(services::PresetCounters[CurrentMould]);

  // A name from the PLC comes by 3964R only; with SINEC L1 the field keeps what it held.
  if (config.MouldNameFromPlc == 0)
    Rec.MouldName = mould.MouldName.view();
  else if (config.PlcProtocol == services::kProtocol3964R)
    Rec.MouldName = PlcMouldName.view();

  // Every head value other than 1 selects entry 2, so the index is never 0.
  const int head = CurrentHead == 1 ? 1 : 2;
  const Real6 timeOffset = system.HeadTimeOffset[head];
  const services::ShotBlock& block = mould.Shot(CurrentShot);
  // Set weight and set time both include the head's time offset: 5.0 s with an offset of 0.2 s is
  // logged as 5.2 s. The offset is stored as well, so a reader can subtract it again.
  Rec.Set.ShotWeight = ShotSetWeight(block, timeOffset);
  Rec.Set.ShotTime = block.SetShotTime + timeOffset;
  Rec.Set.Flow = block.SetFlow;
  Rec.Set.Percentage = block.SetPercentage;
  Rec.Set.Pressure = block.SetPressure;
  Rec.Set.Temperature = tolerance.SetTemperature;

  // The buffers are reused, and RecordAlarms only adds bits; without this a good shot would show
  // the alarms of an earlier one.
  Rec.AlarmSet.Fill(0);
  if (EndedByAlarm) RecordAlarms(Rec);
  Rec.PlcBytes.Fill(0);
  if (ClosingAborted)
    for (int i = 0; i < Rec.PlcBytes.Count(); ++i)
      Rec.PlcBytes[i] = machine::PlcReceiveBuffer[kFirstPlcByte + i];

  Rec.RobotNumber = mould.RobotNumber;
  Rec.SetMouldTemperature1 = mould.SetMouldTemperature1;
  Rec.SetMouldTemperature2 = mould.SetMouldTemperature2;
  Rec.SpecialFieldNumber = mould.SpecialFieldNumber;
  // The live values must be copied before the next shot, since the pause ahead of it clears the
  // actual shot fields.
  Rec.Actual.ShotWeight = ActualValues.ShotWeight;
  Rec.Actual.ShotTime = ActualValues.ShotTime;
  Rec.Actual.Flow = ActualValues.Flow;
  Rec.Actual.Percentage = ActualValues.Percentage;
  Rec.Actual.Pressure = ActualValues.Pressure;
  Rec.Actual.Temperature = ActualValues.Temperature;
  Rec.ActualMouldTemperature1 = PlcMouldTemperature[1];
  Rec.ActualMouldTemperature2 = PlcMouldTemperature[2];
  // Tolerances and corrections are copied by value, so the record keeps those in force at this
  // shot even when the settings change later.
  Rec.ShotTimeTolerance = tolerance.ShotTimeTolerance;
  Rec.HeadTimerCorrection = system.HeadTimerCorrection[head];
  Rec.HeadPresetCorrection = system.HeadPresetCorrection[head];
  Rec.Density = system.Density;
  Rec.FlowAlarmTolerance = tolerance.FlowAlarmTolerance;
  Rec.PressureAlarmTolerance = tolerance.PressureAlarmTolerance;
  Rec.TemperatureTolerance = tolerance.TemperatureAlarmTolerance;
  Rec.HeadTimeOffset = timeOffset;
  Rec.MouldTemperatureAlarmTolerance = tolerance.MouldTemperatureAlarmTolerance;

  // The display values lie in the record as the PLC page decoded them, six bytes each.
  for (int i = 1; i <= 11; ++i)
    Rec.PlcDisplayValues[i] = Real6::FromBytes(machine::PlcDisplayValues[i].Bytes);
  Rec.BarcodeIndices = BarcodeIndices;
  Rec.StatusByte = ShotStatusCode();
  Rec.LoggedWarningSet = LoggedWarningSet;
  // A snapshot: totals updated after this call do not reach the record.
  Rec.Totals = CycleTotals;
  Rec.TotalShotCounter = static_cast<int32_t>(consumption.GoodShots);
}

}  // namespace cycle
