// Mould files and the mould pager. The set values of moulds 0..1999 lie in twenty mould
// files of 100 records each ("Formda" + n + ".dat", mould m in file m div 100 at record
// m mod 100); one file at a time is in memory, in the 39000-byte mould page buffer. Every
// routine reaches a mould's record through SelectMouldRecord, which brings the right file
// in, writing a changed page back first.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"
#include "platform/pascal/real6.h"

namespace services {

#pragma pack(push, 1)

// The set values of one shot.
struct ShotBlock {
  platform::Real6 SetShotTime;                           // s
  platform::Real6 SetShotWeight;                         // kg
  platform::Array<platform::Real6, 1, 6> SetFlow;        // g/s by component
  platform::Array<platform::Real6, 1, 6> SetPercentage;  // by component
  platform::Array<int16_t, 1, 6> SetPressure;            // bar by component
};

struct MouldRecord {
  ShotBlock Shot1;
  uint8_t SetupBytes96[3];
  uint8_t SeparateParts;  // the shots of a cycle are separate parts
  uint8_t SetupByte100;
  uint16_t RobotNumber;
  uint16_t SpecialFieldNumber;
  platform::Real6 SetMouldTemperature1;  // degrees C
  platform::Real6 SetMouldTemperature2;
  platform::PString<24> MouldName;
  uint8_t SetupBytes142[31];
  uint8_t PauseOutputShot2;
  uint8_t PauseOutputShot3;
  platform::Real6 PauseBeforeShot2;  // s
  ShotBlock Shot2;
  platform::Real6 PauseBeforeShot3;  // s
  ShotBlock Shot3;
  uint16_t PositionNumber;  // 0 = none
  uint8_t SetupBytes381[9];

  // The shot block of shot 1..3.
  ShotBlock& Shot(int shot);
  const ShotBlock& Shot(int shot) const;
};

// One mould file: the page buffer holds one of these.
struct FormDataFile {
  platform::Array<MouldRecord, 0, 99> Moulds;
};

// Which mould file is in the page buffer, and whether the buffer was changed since.
struct MouldPageState {
  uint8_t Page;
  uint8_t Changed;  // 1 = changed
};

#pragma pack(pop)

static_assert(offsetof(ShotBlock, SetShotTime) == 0);
static_assert(offsetof(ShotBlock, SetShotWeight) == 6);
static_assert(offsetof(ShotBlock, SetFlow) == 12);
static_assert(offsetof(ShotBlock, SetPercentage) == 48);
static_assert(offsetof(ShotBlock, SetPressure) == 84);
static_assert(sizeof(ShotBlock) == 96);

static_assert(offsetof(MouldRecord, Shot1) == 0);
static_assert(offsetof(MouldRecord, SetupBytes96) == 96);
static_assert(offsetof(MouldRecord, SeparateParts) == 99);
static_assert(offsetof(MouldRecord, SetupByte100) == 100);
static_assert(offsetof(MouldRecord, RobotNumber) == 101);
static_assert(offsetof(MouldRecord, SpecialFieldNumber) == 103);
static_assert(offsetof(MouldRecord, SetMouldTemperature1) == 105);
static_assert(offsetof(MouldRecord, SetMouldTemperature2) == 111);
static_assert(offsetof(MouldRecord, MouldName) == 117);
static_assert(offsetof(MouldRecord, SetupBytes142) == 142);
static_assert(offsetof(MouldRecord, PauseOutputShot2) == 173);
static_assert(offsetof(MouldRecord, PauseOutputShot3) == 174);
static_assert(offsetof(MouldRecord, PauseBeforeShot2) == 175);
static_assert(offsetof(MouldRecord, Shot2) == 181);
static_assert(offsetof(MouldRecord, PauseBeforeShot3) == 277);
static_assert(offsetof(MouldRecord, Shot3) == 283);
static_assert(offsetof(MouldRecord, PositionNumber) == 379);
static_assert(offsetof(MouldRecord, SetupBytes381) == 381);
static_assert(sizeof(MouldRecord) == 390);

static_assert(sizeof(FormDataFile) == 39000);
static_assert(offsetof(MouldPageState, Page) == 0);
static_assert(offsetof(MouldPageState, Changed) == 1);
static_assert(sizeof(MouldPageState) == 2);

inline constexpr uint16_t kMouldsPerFile = 100;
inline constexpr uint16_t kHighestMould = 1999;

// The mould page buffer: a heap block, nil until it is taken. TakeMouldPageBuffer takes it
// (the collector at start-up); the pager takes it itself when a program has not.
extern FormDataFile*& MouldPageBuffer;
// Takes the page buffer from the heap when it is not taken yet; false when the heap cannot
// hold it.
bool TakeMouldPageBuffer();

// The page state of the collector's own page buffer.
extern MouldPageState& MouldPages;

// Makes mould file 0 the page, as read from disk and unchanged; a changed page is not
// written back. Sets RecordsReloaded.
void InitMouldPages(MouldPageState& state);
// Brings the mould file of the mould (0..1999) into the page buffer and returns the index of
// its record there (0..99). A page changed since it was read is written back before another
// is read; a page that was never read is read first. Mark 1 marks the page changed.
uint16_t SelectMouldRecord(uint16_t mould, uint8_t mark, MouldPageState& state);
// The record of the mould in the page buffer, by way of SelectMouldRecord.
MouldRecord& MouldRecordOf(uint16_t mould, uint8_t mark, MouldPageState& state);

// "Formda" + n + ".dat" into the page buffer; a failed read zeroes the page and
// CurrentMouldRecord, shows the message and waits for Enter.
void ReadMouldFile(uint8_t n);
// The page buffer over the first 39000 bytes of "FormDa" + n + ".dat" (made when missing);
// the file keeps any bytes beyond.
void WriteMouldFile(uint8_t n);

// The length byte of a text (for the setup screens).
template <int N>
uint8_t StringLength(const platform::PString<N>& text) {
  return text.length;
}

}  // namespace services
