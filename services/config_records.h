// Configuration and machine-constant records: "Config.dat" (which components exist and what
// is measured or regulated, options, PLC and card parameters, screen title), "System.dat"
// (densities, flow-counter factors, head time offsets and corrections, print mode),
// "Toleranc.dat" (set temperatures, alarm and warning tolerances) and "Servo.dat" (the flow
// regulator's constants of each component). Each file is one record, byte for byte the
// record in memory.
//
// Naming: a record type that the system names as a table in memory carries the suffix
// "Type" (ConfigRecordType), and the global table keeps the system's name (ConfigRecord);
// record types the system names as types (ComponentConfig, ServoBlock) keep their name.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace services {

static_assert(std::endian::native == std::endian::little, "records are stored little-endian");

using platform::Array;
using platform::PString;
using platform::Real6;

#pragma pack(push, 1)

// One component of the configuration (component k at offset 21(k-1) of ConfigRecord).
struct ComponentConfig {
  PString<8> Name;
  uint8_t FlowMeasured;
  uint8_t PressureMeasured;
  uint8_t TemperatureMeasured;
  uint8_t Regulated;  // has a set-flow output
  // 0: the count is a frequency (flow = count x factor); otherwise a period
  // (flow = factor / count). Also written to the card's channel-mode byte.
  uint8_t FlowMode;
  uint8_t SetupBytes[7];
};

struct ConfigRecordType {
  Array<ComponentConfig, 1, 6> Components;
  uint8_t ShowTotalShotCounter;
  uint8_t MultiShotMoulds;  // up to three shots a cycle
  uint8_t PresetCountersKept;
  uint8_t SamplesChannels0To3;  // averaged samples; below 2 raised to 2 in memory
  uint8_t SamplesChannels4To7;
  uint8_t FlowCardParameter20;  // written to offset 20h of both flow-counter cards
  PString<40> ScreenTitle;
  // Added to the converter mean: temperatures of components 1-6 (1..6), pressures of
  // components 1-6 (7..12).
  Array<int16_t, 1, 12> AnalogOffsets;
  uint8_t PlcPresent;
  uint8_t SetupByte198;
  uint16_t AlarmPassesBeforeShotEnd;
  uint8_t DayLogOn;
  uint8_t ShowRobotNumber;
  uint8_t MouldTemperature1FromPlc;
  uint8_t MouldTemperature2FromPlc;
  uint8_t ShowSpecialField;
  uint16_t IdleTimeSeconds;
  uint8_t StatusLineShown;
  uint8_t ControlLogOn;
  uint8_t PlcProtocol;  // 0 3964R with RK512, 1 SINEC L1
  uint8_t SetupBytes211[14];
  uint8_t PlcDisplayPage;  // F4 page: only the value 1 enables it
  uint8_t BarcodeFromPlc;
  uint8_t FlowCard2Present;
  uint8_t IdleAlarmOn;
  uint16_t IdleAlarmSeconds;
  uint8_t SetupBytes231[5];
  PString<16> SpecialFieldLabel;
  // Longest time mixing head 1 / 2 may take to report open (s).
  Array<Real6, 1, 2> HeadOpenTimeout;
  uint8_t SetupBytes265[6];
  uint8_t FlowCardParameter22;  // written to offset 22h of both flow-counter cards
  uint8_t PlcSendBlock;         // data block of sent telegrams
  uint8_t PlcPositionBlock;     // data block of the position and end-of-cycle fetches
  uint8_t PlcMouldNameBlock;    // data block of the mould-name and barcode fetches
  uint8_t F4PageVariant;        // set: first variant, clear: second
  uint8_t MouldNameFromPlc;
  uint8_t SetupByte277;
  uint8_t RegulateWhileHeadCloses;  // regulate the shooting head while waiting for it to close
  uint8_t SetupBytes279[6];
  uint8_t ExtraMouldCounters;
  uint8_t PositionTableFromMultiPosition;
  uint8_t PlcOnCom1;
  uint8_t PauseBeforeNextShot;  // "Waiting for further"
  uint8_t TemperatureInput;     // 0 resistance thermometer, otherwise analog input
  uint8_t ControlLogInterval;   // sampling interval in 55 ms timer ticks
  uint8_t SetupBytes291[93];
};

// The flow mode, protocol and temperature-input values the setup screens show.
inline constexpr uint8_t kFlowModeFrequency = 0;
inline constexpr uint8_t kProtocol3964R = 0;
inline constexpr uint8_t kProtocolSinecL1 = 1;

struct SystemRecordType {
  Array<Real6, 1, 6> Density;
  Array<Real6, 1, 6> FlowCounterFactor;
  Array<Real6, 1, 2> HeadTimeOffset;        // s, added to the set time
  Array<Real6, 1, 2> HeadTimerCorrection;   // s, added to every shot-time reading
  Array<Real6, 1, 2> HeadPresetCorrection;  // s
  uint8_t PrintMode;
  uint8_t SetupByte109;
};

// Print modes: the resident code acts on 2 and 3 only.
inline constexpr uint8_t kPrintNone = 0;
inline constexpr uint8_t kPrintErrorsOnly = 1;
inline constexpr uint8_t kPrintAfterClosing = 2;  // screens saved per shot, printed at cycle end
inline constexpr uint8_t kPrintProfiles = 3;

struct ToleranceRecordType {
  Array<Real6, 1, 6> SetTemperature;     // degrees C
  Real6 FlowAlarmTolerance;              // %
  Real6 PressureAlarmTolerance;          // %
  Real6 MouldTemperatureAlarmTolerance;  // %
  Real6 TemperatureAlarmTolerance;       // %; temperatures are checked only above 0.1
  uint8_t SetupBytes60[6];
  Real6 ShotTimeTolerance;  // s
  uint8_t SetupBytes72[6];
  Real6 WeightAlarmTolerance;              // %
  Real6 WeightWarningTolerance;            // %
  Real6 FlowWarningTolerance;              // %
  Real6 PressureWarningTolerance;          // %
  Real6 MouldTemperatureWarningTolerance;  // %
  Real6 TemperatureWarningTolerance;       // %
  uint8_t SetupBytes114[12];
  uint8_t SetupValue126;  // kept in 1..10 by the reader
  uint8_t SetupValue127;  // kept in 0..10 by the reader
  uint8_t SetupBytes128[2];
};

// The regulator constants of one component.
struct ServoBlock {
  Real6 MinimumFlow;
  Real6 MaximumFlow;
  uint8_t SetupBytes12[6];
  int32_t DacNoFlow;  // DAC value for no flow
  uint8_t SetupBytes22[4];
  int32_t DacAfterReset;
  Real6 FirstStepDelay;  // s before the first regulating step
  Real6 StepInterval;    // s between regulating steps
  uint8_t SetupBytes42[12];
  Real6 DacPerFlowUnit;
  Real6 DacOffset;
  Real6 RegulatorGain;
  uint8_t SetupBytes72[2];
};

struct ServoParametersType {
  Array<ServoBlock, 1, 6> Components;
  uint8_t SetupBytes444[45];
};

#pragma pack(pop)

#define SERVICES_AT(type, field, offset) static_assert(offsetof(type, field) == (offset))
SERVICES_AT(ComponentConfig, Name, 0);
SERVICES_AT(ComponentConfig, FlowMeasured, 9);
SERVICES_AT(ComponentConfig, PressureMeasured, 10);
SERVICES_AT(ComponentConfig, TemperatureMeasured, 11);
SERVICES_AT(ComponentConfig, Regulated, 12);
SERVICES_AT(ComponentConfig, FlowMode, 13);
SERVICES_AT(ComponentConfig, SetupBytes, 14);
static_assert(sizeof(ComponentConfig) == 21);

SERVICES_AT(ConfigRecordType, Components, 0);
SERVICES_AT(ConfigRecordType, ShowTotalShotCounter, 126);
SERVICES_AT(ConfigRecordType, MultiShotMoulds, 127);
SERVICES_AT(ConfigRecordType, PresetCountersKept, 128);
SERVICES_AT(ConfigRecordType, SamplesChannels0To3, 129);
SERVICES_AT(ConfigRecordType, SamplesChannels4To7, 130);
SERVICES_AT(ConfigRecordType, FlowCardParameter20, 131);
SERVICES_AT(ConfigRecordType, ScreenTitle, 132);
SERVICES_AT(ConfigRecordType, AnalogOffsets, 173);
SERVICES_AT(ConfigRecordType, PlcPresent, 197);
SERVICES_AT(ConfigRecordType, SetupByte198, 198);
SERVICES_AT(ConfigRecordType, AlarmPassesBeforeShotEnd, 199);
SERVICES_AT(ConfigRecordType, DayLogOn, 201);
SERVICES_AT(ConfigRecordType, ShowRobotNumber, 202);
SERVICES_AT(ConfigRecordType, MouldTemperature1FromPlc, 203);
SERVICES_AT(ConfigRecordType, MouldTemperature2FromPlc, 204);
SERVICES_AT(ConfigRecordType, ShowSpecialField, 205);
SERVICES_AT(ConfigRecordType, IdleTimeSeconds, 206);
SERVICES_AT(ConfigRecordType, StatusLineShown, 208);
SERVICES_AT(ConfigRecordType, ControlLogOn, 209);
SERVICES_AT(ConfigRecordType, PlcProtocol, 210);
SERVICES_AT(ConfigRecordType, SetupBytes211, 211);
SERVICES_AT(ConfigRecordType, PlcDisplayPage, 225);
SERVICES_AT(ConfigRecordType, BarcodeFromPlc, 226);
SERVICES_AT(ConfigRecordType, FlowCard2Present, 227);
SERVICES_AT(ConfigRecordType, IdleAlarmOn, 228);
SERVICES_AT(ConfigRecordType, IdleAlarmSeconds, 229);
SERVICES_AT(ConfigRecordType, SetupBytes231, 231);
SERVICES_AT(ConfigRecordType, SpecialFieldLabel, 236);
SERVICES_AT(ConfigRecordType, HeadOpenTimeout, 253);
SERVICES_AT(ConfigRecordType, SetupBytes265, 265);
SERVICES_AT(ConfigRecordType, FlowCardParameter22, 271);
SERVICES_AT(ConfigRecordType, PlcSendBlock, 272);
SERVICES_AT(ConfigRecordType, PlcPositionBlock, 273);
SERVICES_AT(ConfigRecordType, PlcMouldNameBlock, 274);
SERVICES_AT(ConfigRecordType, F4PageVariant, 275);
SERVICES_AT(ConfigRecordType, MouldNameFromPlc, 276);
SERVICES_AT(ConfigRecordType, SetupByte277, 277);
SERVICES_AT(ConfigRecordType, RegulateWhileHeadCloses, 278);
SERVICES_AT(ConfigRecordType, SetupBytes279, 279);
SERVICES_AT(ConfigRecordType, ExtraMouldCounters, 285);
SERVICES_AT(ConfigRecordType, PositionTableFromMultiPosition, 286);
SERVICES_AT(ConfigRecordType, PlcOnCom1, 287);
SERVICES_AT(ConfigRecordType, PauseBeforeNextShot, 288);
SERVICES_AT(ConfigRecordType, TemperatureInput, 289);
SERVICES_AT(ConfigRecordType, ControlLogInterval, 290);
SERVICES_AT(ConfigRecordType, SetupBytes291, 291);
static_assert(sizeof(ConfigRecordType) == 384);

SERVICES_AT(SystemRecordType, Density, 0);
SERVICES_AT(SystemRecordType, FlowCounterFactor, 36);
SERVICES_AT(SystemRecordType, HeadTimeOffset, 72);
SERVICES_AT(SystemRecordType, HeadTimerCorrection, 84);
SERVICES_AT(SystemRecordType, HeadPresetCorrection, 96);
SERVICES_AT(SystemRecordType, PrintMode, 108);
SERVICES_AT(SystemRecordType, SetupByte109, 109);
static_assert(sizeof(SystemRecordType) == 110);

SERVICES_AT(ToleranceRecordType, SetTemperature, 0);
SERVICES_AT(ToleranceRecordType, FlowAlarmTolerance, 36);
SERVICES_AT(ToleranceRecordType, PressureAlarmTolerance, 42);
SERVICES_AT(ToleranceRecordType, MouldTemperatureAlarmTolerance, 48);
SERVICES_AT(ToleranceRecordType, TemperatureAlarmTolerance, 54);
SERVICES_AT(ToleranceRecordType, SetupBytes60, 60);
SERVICES_AT(ToleranceRecordType, ShotTimeTolerance, 66);
SERVICES_AT(ToleranceRecordType, SetupBytes72, 72);
SERVICES_AT(ToleranceRecordType, WeightAlarmTolerance, 78);
SERVICES_AT(ToleranceRecordType, WeightWarningTolerance, 84);
SERVICES_AT(ToleranceRecordType, FlowWarningTolerance, 90);
SERVICES_AT(ToleranceRecordType, PressureWarningTolerance, 96);
SERVICES_AT(ToleranceRecordType, MouldTemperatureWarningTolerance, 102);
SERVICES_AT(ToleranceRecordType, TemperatureWarningTolerance, 108);
SERVICES_AT(ToleranceRecordType, SetupBytes114, 114);
SERVICES_AT(ToleranceRecordType, SetupValue126, 126);
SERVICES_AT(ToleranceRecordType, SetupValue127, 127);
SERVICES_AT(ToleranceRecordType, SetupBytes128, 128);
static_assert(sizeof(ToleranceRecordType) == 130);

SERVICES_AT(ServoBlock, MinimumFlow, 0);
SERVICES_AT(ServoBlock, MaximumFlow, 6);
SERVICES_AT(ServoBlock, SetupBytes12, 12);
SERVICES_AT(ServoBlock, DacNoFlow, 18);
SERVICES_AT(ServoBlock, SetupBytes22, 22);
SERVICES_AT(ServoBlock, DacAfterReset, 26);
SERVICES_AT(ServoBlock, FirstStepDelay, 30);
SERVICES_AT(ServoBlock, StepInterval, 36);
SERVICES_AT(ServoBlock, SetupBytes42, 42);
SERVICES_AT(ServoBlock, DacPerFlowUnit, 54);
SERVICES_AT(ServoBlock, DacOffset, 60);
SERVICES_AT(ServoBlock, RegulatorGain, 66);
SERVICES_AT(ServoBlock, SetupBytes72, 72);
static_assert(sizeof(ServoBlock) == 74);

SERVICES_AT(ServoParametersType, Components, 0);
SERVICES_AT(ServoParametersType, SetupBytes444, 444);
static_assert(sizeof(ServoParametersType) == 489);
#undef SERVICES_AT

// The global records, read at every configuration load.
extern ConfigRecordType& ConfigRecord;
extern SystemRecordType& SystemRecord;
extern ToleranceRecordType& ToleranceRecord;
extern ServoParametersType& ServoParameters;

// Two work areas of the separately loaded units, zeroed whenever the tolerances are read.
using ToleranceWorkAreaType = Array<uint8_t, 0, 109>;
extern ToleranceWorkAreaType& ToleranceWorkArea1;
extern ToleranceWorkAreaType& ToleranceWorkArea2;

// "Config.dat", 384 bytes. The writer also sets ConfigWritten (cycle/config_flags.h).
void ReadConfigFile();
void WriteConfigFile();
// "System.dat", 110 bytes. A record holding a flow-counter factor, time offset or
// correction far beyond what a plant has (one that would end the cycle's arithmetic) is
// read as a file that failed.
void ReadSystemFile();
void WriteSystemFile();
// "Toleranc.dat", 130 bytes; the reader also zeroes the limit table. A set temperature or
// tolerance far beyond what a plant has is read as a file that failed.
void ReadToleranceFile();
void WriteToleranceFile();
// "Servo.dat", 489 bytes.
void ReadServoFile();
void WriteServoFile();

}  // namespace services
