// The shot log record: 559 bytes for every shot the collector makes, and for the total of a
// multi-shot mould whose shots are not separate parts. The day log ("LOG\yyyymmdd.LO5") is a
// headerless sequence of these; the history viewer and the service program's log search read
// them field by field, so the layout below is the file format.
//
// The record of a shot is built once, right after the shot, into one of four buffers kept
// for the whole run (shots 1..3 and the total); the buffers start at zero and are never
// cleared between cycles, so a field a build leaves alone keeps an earlier cycle's value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace cycle {

#pragma pack(push, 1)

// The set or the actual values of one shot.
struct ValueBlock {
  platform::Real6 ShotWeight;                          // kg
  platform::Real6 ShotTime;                            // s
  platform::Array<platform::Real6, 1, 6> Flow;         // g/s by component
  platform::Array<platform::Real6, 1, 6> Percentage;   // % by component
  platform::Array<int16_t, 1, 6> Pressure;             // bar by component
  platform::Array<platform::Real6, 1, 6> Temperature;  // degrees C by component
};

// The running cycle's totals: the set weight and time summed over the shots made so far
// (the mould values display), the actual weight (the shot weight) and the actual time (the
// shot time). Every record built in the cycle carries them as they stand.
struct CycleTotalsType {
  platform::Real6 SetTotalWeight;     // kg
  platform::Real6 SetTotalTime;       // s
  platform::Real6 ActualTotalWeight;  // kg
  platform::Real6 ActualTotalTime;    // s
};

struct ShotLogRecord {
  uint16_t RecordDate;  // DayNumber: days since 1 January 1900
  int32_t RecordTime;   // seconds of the day
  uint16_t MouldNumber;
  uint16_t PositionNumber;
  // Only the length byte and the new characters are written: a shorter name leaves the tail
  // of a longer earlier one behind it.
  platform::PString<24> MouldName;
  int32_t MouldShotCounter;  // the mould's good shots, 16-bit widened without sign
  int32_t PresetCounter;     // the mould's preset counter, widened without sign
  ValueBlock Set;
  uint16_t RobotNumber;
  platform::Real6 SetMouldTemperature1;
  platform::Real6 SetMouldTemperature2;
  uint16_t SpecialFieldNumber;
  ValueBlock Actual;
  platform::Real6 ActualMouldTemperature1;  // from the PLC; 0 when not configured
  platform::Real6 ActualMouldTemperature2;
  platform::Real6 ShotTimeTolerance;     // s
  platform::Real6 HeadTimerCorrection;   // of the shot's head, s
  platform::Real6 HeadPresetCorrection;  // of the shot's head, s
  platform::Array<platform::Real6, 1, 6> Density;
  platform::Real6 FlowAlarmTolerance;              // %
  platform::Real6 PressureAlarmTolerance;          // %
  platform::Real6 TemperatureTolerance;            // %
  platform::Real6 HeadTimeOffset;                  // of the shot's head, s
  platform::Real6 MouldTemperatureAlarmTolerance;  // %
  // Alarm code c (1..64) of a shot ended by an alarm: bit (c-1) mod 8 of byte (c-1) div 8.
  platform::Array<uint8_t, 0, 7> AlarmSet;
  // Bytes 18..37 of the PLC's receive buffer when a stop request ended the shot.
  platform::Array<uint8_t, 0, 19> PlcBytes;
  uint8_t Unused447;
  platform::Array<platform::Real6, 1, 11> PlcDisplayValues;
  platform::Array<uint8_t, 1, 4> BarcodeIndices;
  // Bits 0..3 shot number (4 in the total record), 4..5 separate-parts setting, 6..7
  // number of shots of the mould.
  uint8_t StatusByte;
  uint32_t LoggedWarningSet;  // 0 = no warning
  CycleTotalsType Totals;
  int32_t TotalShotCounter;
  uint8_t Unused551[8];
};

#pragma pack(pop)

#define CYCLE_AT(type, field, offset) static_assert(offsetof(type, field) == (offset))
CYCLE_AT(ValueBlock, ShotWeight, 0);
CYCLE_AT(ValueBlock, ShotTime, 6);
CYCLE_AT(ValueBlock, Flow, 12);
CYCLE_AT(ValueBlock, Percentage, 48);
CYCLE_AT(ValueBlock, Pressure, 84);
CYCLE_AT(ValueBlock, Temperature, 96);
static_assert(sizeof(ValueBlock) == 132);

CYCLE_AT(CycleTotalsType, SetTotalWeight, 0);
CYCLE_AT(CycleTotalsType, SetTotalTime, 6);
CYCLE_AT(CycleTotalsType, ActualTotalWeight, 12);
CYCLE_AT(CycleTotalsType, ActualTotalTime, 18);
static_assert(sizeof(CycleTotalsType) == 24);

CYCLE_AT(ShotLogRecord, RecordDate, 0);
CYCLE_AT(ShotLogRecord, RecordTime, 2);
CYCLE_AT(ShotLogRecord, MouldNumber, 6);
CYCLE_AT(ShotLogRecord, PositionNumber, 8);
CYCLE_AT(ShotLogRecord, MouldName, 10);
CYCLE_AT(ShotLogRecord, MouldShotCounter, 35);
CYCLE_AT(ShotLogRecord, PresetCounter, 39);
CYCLE_AT(ShotLogRecord, Set, 43);
CYCLE_AT(ShotLogRecord, RobotNumber, 175);
CYCLE_AT(ShotLogRecord, SetMouldTemperature1, 177);
CYCLE_AT(ShotLogRecord, SetMouldTemperature2, 183);
CYCLE_AT(ShotLogRecord, SpecialFieldNumber, 189);
CYCLE_AT(ShotLogRecord, Actual, 191);
CYCLE_AT(ShotLogRecord, ActualMouldTemperature1, 323);
CYCLE_AT(ShotLogRecord, ActualMouldTemperature2, 329);
CYCLE_AT(ShotLogRecord, ShotTimeTolerance, 335);
CYCLE_AT(ShotLogRecord, HeadTimerCorrection, 341);
CYCLE_AT(ShotLogRecord, HeadPresetCorrection, 347);
CYCLE_AT(ShotLogRecord, Density, 353);
CYCLE_AT(ShotLogRecord, FlowAlarmTolerance, 389);
CYCLE_AT(ShotLogRecord, PressureAlarmTolerance, 395);
CYCLE_AT(ShotLogRecord, TemperatureTolerance, 401);
CYCLE_AT(ShotLogRecord, HeadTimeOffset, 407);
CYCLE_AT(ShotLogRecord, MouldTemperatureAlarmTolerance, 413);
CYCLE_AT(ShotLogRecord, AlarmSet, 419);
CYCLE_AT(ShotLogRecord, PlcBytes, 427);
CYCLE_AT(ShotLogRecord, Unused447, 447);
CYCLE_AT(ShotLogRecord, PlcDisplayValues, 448);
CYCLE_AT(ShotLogRecord, BarcodeIndices, 514);
CYCLE_AT(ShotLogRecord, StatusByte, 518);
CYCLE_AT(ShotLogRecord, LoggedWarningSet, 519);
CYCLE_AT(ShotLogRecord, Totals, 523);
CYCLE_AT(ShotLogRecord, TotalShotCounter, 547);
CYCLE_AT(ShotLogRecord, Unused551, 551);
static_assert(sizeof(ShotLogRecord) == 559);
#undef CYCLE_AT

// The shot number of the total record of a multi-shot mould.
inline constexpr uint8_t kTotalRecordShot = 4;

// The record buffers of the cycle: shots 1..3, and 4 the total record.
using ShotRecordsType = platform::Array<ShotLogRecord, 1, 4>;
extern ShotRecordsType& ShotRecords;
extern CycleTotalsType& CycleTotals;

// Fills the record for the current shot (1..3) of the current mould and head: the mould's
// set values with the head's time offset, the actual values of the shot, the tolerances and
// corrections it was judged with, the alarm codes when an alarm ended it, the PLC bytes when
// a stop request ended it, the PLC display values, the barcodes, the status byte, the
// logged warnings, the cycle totals and the counters.
void BuildLogRecord(ShotLogRecord& Rec);

// One column of the log search and output: three heading lines and the text of the pick
// list ("nn Name").
#pragma pack(push, 1)
struct LogColumn {
  platform::PString<10> Heading1;
  platform::PString<10> Heading2;
  platform::PString<10> Heading3;
  platform::PString<18> ListText;
};
#pragma pack(pop)
static_assert(sizeof(LogColumn) == 52);

// Entries 1..37 name the fields of the record from offset 0 to 189 in order, 40..68 those
// from 191 to 329, 69..74 the six densities; 38, 39 and 59 are empty.
using LogColumnTableType = platform::Array<LogColumn, 1, 74>;
static_assert(sizeof(LogColumnTableType) == 74 * 52);
// The table of the program's language variant.
const LogColumnTableType& LogColumnTable();

}  // namespace cycle
