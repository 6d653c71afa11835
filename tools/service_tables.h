// The constant tables of the service program: the menu's colours and frame, the choice texts
// of the log search's parameter form, the frame of its monitor table, the floppy formats and
// the boot-sector image of the disk tools, and the map from the log columns to the fields of
// the shot record that the search shows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/pascal/checked_array.h"
#include "platform/pascal/pstring.h"
#include "services/variant.h"

namespace tools {

// The main menu's colours and frame, in the kit's order.
inline constexpr uint8_t MenuColors[8] = {0x17, 0x4E, 0x1B, 0x5E, 0x1E, 0x0E, 0x17, 0x03};
inline constexpr uint8_t MenuFrame[6] = {0xC9, 0xC8, 0xBB, 0xBC, 0xCD, 0xBA};
// The frame of the search's monitor table: tees on top, so the column heading lines hang
// from it.
inline constexpr uint8_t kMonitorFrame[6] = {0xCB, 0xC8, 0xCB, 0xBC, 0xCD, 0xBA};

// The choices of the parameter form, in the order of their codes in "TrovAL.dat".
using SearchShiftNamesType = platform::Array<platform::PString<12>, 0, 4>;
using SearchFilterNamesType = platform::Array<platform::PString<18>, 0, 3>;
using OutputTargetNamesType = platform::Array<platform::PString<14>, 0, 5>;
const SearchShiftNamesType& SearchShiftNames();
const SearchFilterNamesType& SearchFilterNames();
const OutputTargetNamesType& OutputTargetNames();

// Output targets (byte 18 of "TrovAL.dat").
inline constexpr uint8_t kTargetMonitor = 0, kTargetPrinter = 1, kTargetProfile = 2;
inline constexpr uint8_t kTargetExcel = 3, kTargetLotus = 4, kTargetQuatro = 5;

// Two 32-bit constants of the disk tools, both 3725.
inline constexpr int32_t kServiceLongConstants[2] = {3725, 3725};

// One floppy format: bytes 0..5 sector size code, sectors per track, last track, sectors per
// FAT, root-directory sectors, media byte; bytes 6..19 the boot-sector fields at offsets
// 0Dh..1Ah.
#pragma pack(push, 1)
struct FloppyFormat {
  uint8_t SectorSizeCode;
  uint8_t SectorsPerTrack;
  uint8_t LastTrack;
  uint8_t FatSectors;
  uint8_t RootSectors;
  uint8_t Media;
  uint8_t BootFields[14];
};
#pragma pack(pop)
static_assert(offsetof(FloppyFormat, Media) == 5);
static_assert(offsetof(FloppyFormat, BootFields) == 6);
static_assert(sizeof(FloppyFormat) == 20);
// By BIOS drive type: 1 360 KB, 2 1.2 MB, 3 720 KB, 4 1.44 MB.
using FloppyFormatTableType = platform::Array<FloppyFormat, 1, 4>;
static_assert(sizeof(FloppyFormatTableType) == 80);
extern const FloppyFormatTableType FloppyFormatTable;

// A boot sector: jump, OEM name and the parameter block of a 1.2 MB disk; the boot code is
// zeros and the image carries no signature.
inline constexpr int kBootSectorBytes = 512;
extern const uint8_t BootSectorTemplate[kBootSectorBytes];

// What a log column shows of the shot record: the kind of value at its offset. Entries
// 38, 39 and 59 show nothing.
enum class FieldKind : uint8_t { None, Date, Time, Word, Integer, LongInt, Name, Real };
struct ColumnField {
  FieldKind kind;
  uint16_t offset;   // in the shot record
  uint8_t decimals;  // a Real
};
using ColumnFieldTableType = platform::Array<ColumnField, 1, 74>;
extern const ColumnFieldTableType ColumnFieldTable;

}  // namespace tools
