#include "services/config_records.h"

#include <string>

#include "cycle/config_flags.h"
#include "cycle/limits.h"
#include "platform/module_state.h"
#include "services/data_files.h"

namespace services {

namespace {

struct ConfigRecordsState {
  ConfigRecordType config;
  SystemRecordType system;
  ToleranceRecordType tolerance;
  ServoParametersType servo;
  ToleranceWorkAreaType workArea1;
  ToleranceWorkAreaType workArea2;
};
platform::Global<ConfigRecordsState> records;

constexpr std::string_view kConfigMessage = "konfig data ikke laest / er slettet (CONFIG.DAT)";
constexpr std::string_view kSystemMessage = "system data ikke laest / er slettet (SYSTEM.DAT)";
constexpr std::string_view kToleranceMessage =
    "tolerance data ikke laest / er slettet (TOLERANC.DAT)";
constexpr std::string_view kServoMessage =
    " Servo.dat ikke laest / er slettet (SERVO1.DAT) eller (SERVO2.DAT)  ";

// How far from 0 the values the cycle computes with may lie. A damaged file can hold any
// six bytes; beyond these the cycle's arithmetic ends in a run-time error at every start,
// so such a record is read as a file that failed. The bounds lie far beyond anything a
// plant has, and far beyond what the setup screens let through.
//  - The set time of a shot plus the head's time offset and preset correction, times 10000,
//    is the shot timer's longint preset (at most 214748 s): offset and correction 1e5 s
//    each, beside any set time a mould has.
//  - Tolerances (%, s) and set temperatures (C) make the limit bands as centre times
//    tolerance / 100 (a set temperature with its own tolerances), 1e6 each.
//  - A flow is a count of up to 65535 times the factor, and goes into the flow sums, the
//    weights (flow times the shot time, which the timer correction shifts) and the
//    consumption totals, which add up over the life of the file: factor and timer
//    correction 1e6 each keep a lifetime of totals below 1e30.
// The densities are stored in the shot records only and take no bound.
constexpr double kMostHeadTime = 1e5;
constexpr double kMostValue = 1e6;

bool Within(const platform::Real6& value, double most) {
  return !(platform::Abs(value) > platform::Real6(most));
}

bool SystemRecordUsable(const SystemRecordType& r) {
  for (int k = 1; k <= 6; ++k)
    if (!Within(r.FlowCounterFactor[k], kMostValue)) return false;
  for (int h = 1; h <= 2; ++h)
    if (!Within(r.HeadTimeOffset[h], kMostHeadTime) ||
        !Within(r.HeadPresetCorrection[h], kMostHeadTime) ||
        !Within(r.HeadTimerCorrection[h], kMostValue))
      return false;
  return true;
}

bool ToleranceRecordUsable(const ToleranceRecordType& r) {
  for (int k = 1; k <= 6; ++k)
    if (!Within(r.SetTemperature[k], kMostValue)) return false;
  for (const platform::Real6* t :
       {&r.FlowAlarmTolerance, &r.PressureAlarmTolerance, &r.MouldTemperatureAlarmTolerance,
        &r.TemperatureAlarmTolerance, &r.ShotTimeTolerance, &r.WeightAlarmTolerance,
        &r.WeightWarningTolerance, &r.FlowWarningTolerance, &r.PressureWarningTolerance,
        &r.MouldTemperatureWarningTolerance, &r.TemperatureWarningTolerance})
    if (!Within(*t, kMostValue)) return false;
  return true;
}

// The reading pattern, and a record read whole but holding a value beyond its bound is
// zeroed with the same message.
template <class T>
void ReadCheckedRecord(std::string_view fileName, T& record, std::string_view message,
                       bool (*usable)(const T&)) {
  if (ReadRecordFile(fileName, &record, sizeof(record), message) && !usable(record)) {
    record = T{};
    ShowMissingDataMessage(message);
  }
}

}  // namespace

// The references bind during static initialisation, so records must stay defined above them.
ConfigRecordType& ConfigRecord = records->config;
SystemRecordType& SystemRecord = records->system;
ToleranceRecordType& ToleranceRecord = records->tolerance;
ServoParametersType& ServoParameters = records->servo;
ToleranceWorkAreaType& ToleranceWorkArea1 = records->workArea1;
ToleranceWorkAreaType& ToleranceWorkArea2 = records->workArea2;

void ReadConfigFile() {
  // The record goes as raw memory with its sizeof; changing a field of the type also changes the
  // number of bytes requested from the file.
  ReadRecordFile("Config.dat", &ConfigRecord, sizeof(ConfigRecord), kConfigMessage);
}

void WriteConfigFile() {
  WriteRecordFile("Config.dat", &ConfigRecord, sizeof(ConfigRecord));
  cycle::ConfigWritten = 1;
}

void ReadSystemFile() {
  RecordsReloaded = 1;
  ReadCheckedRecord("System.dat", SystemRecord, kSystemMessage, SystemRecordUsable);
}

void WriteSystemFile() {
  WriteRecordFile("System.dat", &SystemRecord, sizeof(SystemRecord));
}

void ReadToleranceFile() {
  cycle::LimitTable = cycle::LimitTableType{};
  RecordsReloaded = 1;
  ReadCheckedRecord("Toleranc.dat", ToleranceRecord, kToleranceMessage, ToleranceRecordUsable);
  if (ToleranceRecord.SetupValue126 == 0 || ToleranceRecord.SetupValue126 > 10)
    ToleranceRecord.SetupValue126 = 10;
  if (ToleranceRecord.SetupValue127 > 10) ToleranceRecord.SetupValue127 = 0;
  ToleranceWorkArea1 = ToleranceWorkAreaType{};
  ToleranceWorkArea2 = ToleranceWorkAreaType{};
}

void WriteToleranceFile() {
  WriteRecordFile("Toleranc.dat", &ToleranceRecord, sizeof(ToleranceRecord));
}

void ReadServoFile() {
  int error = ReadRecord("Servo.dat", &ServoParameters, sizeof(ServoParameters));
  if (error == 0) return;
  // After a failed read the whole record is reset, so no partly read or earlier values remain.
  ServoParameters = ServoParametersType{};
  // The error code ends the message; code 2 appends "2 ".
  ShowMissingDataMessage(std::string(kServoMessage) + std::to_string(error) + " ");
}

void WriteServoFile() {
  WriteRecordFile("Servo.dat", &ServoParameters, sizeof(ServoParameters));
}

}  // namespace services
