/*
 * Holds the configuration, system, tolerance and servo records in one module state and moves each
 * between memory and its own file. Callers work on the records through the global references, so a
 * read replaces what they see and a write stores what they last left there. The first three reads
 * hand their message to ReadRecordFile, while the servo read handles its error code here.
 */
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
  // Set before the read, so the flag does not depend on its outcome.
  RecordsReloaded = 1;
  ReadRecordFile("System.dat", &SystemRecord, sizeof(SystemRecord), kSystemMessage);
}

void WriteSystemFile() {
  WriteRecordFile("System.dat", &SystemRecord, sizeof(SystemRecord));
}

void ReadToleranceFile() {
  cycle::LimitTable = cycle::LimitTableType{};
  RecordsReloaded = 1;
  ReadRecordFile("Toleranc.dat", &ToleranceRecord, sizeof(ToleranceRecord), kToleranceMessage);
  // Checked after the read, whatever the file held: 0 or 11 becomes 10, while 1 to 10 stay.
  if (ToleranceRecord.SetupValue126 == 0 || ToleranceRecord.SetupValue126 > 10)
    ToleranceRecord.SetupValue126 = 10;
  // Here 0 is a valid value and also the fallback: 11 becomes 0, 10 stays.
  if (ToleranceRecord.SetupValue127 > 10) ToleranceRecord.SetupValue127 = 0;
  // Both work areas start afresh with each tolerance read, as the limit table does above.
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
