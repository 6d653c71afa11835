/*
 * Holds the constant data of the service program and builds the parts that depend on the language
 * or follow a pattern. The choice texts are kept in English and Spanish pairs; each accessor
 * copies them once into a table per language and returns the one for the current variant. The map
 * from log columns to record fields is computed at program start, because the set and the actual
 * values repeat one layout at two offsets. The floppy formats and the boot sector are plain data.
 */
#include "tools/service_tables.h"

namespace tools {

using services::VariantText;

namespace {

const VariantText kShiftNames[5] = {{"All        ", "Todos      "},
                                    {"Shift 1", "Turno 1"},
                                    {"Shift 2", "Turno 2"},
                                    {"Shift 3", "Turno 3"},
                                    {"Shift 4", "Turno 4"}};
// The position is the stored code, so new texts go at the end. "Error/Warning only" and "Solo
// Error/Alarmas" fill the 18 characters of their string type exactly.
const VariantText kFilterNames[4] = {{"All    ", "Todos  "},
                                     {"Errors only", "Solo Error."},
                                     {"Warning only", "Solo Alarmas"},
                                     {"Error/Warning only", "Solo Error/Alarmas"}};
// The order must match the constants kTargetMonitor (0) to kTargetQuatro (5).
const VariantText kTargetNames[6] = {
    {"Monitor", "Monitor"},       {"Printer", "Impres."},       {"Profile print", "Conf.  Impres"},
    {"Excel file", "Excel file"}, {"Lotus file", "Lotus file"}, {"Quatro fil", "Quatro fil"}};

// Table must be indexed from 0 and have room for N texts.
template <class Table, std::size_t N>
Table Texts(const VariantText (&texts)[N], bool spanish) {
  Table table{};
  for (std::size_t i = 0; i < N; ++i)
    table[long(i)] = spanish ? texts[i].spanish : texts[i].english;
  return table;
}

// Both columns are made once; the variant of the run picks one.
template <class Table, std::size_t N>
const Table& VariantTable(const VariantText (&texts)[N]) {
  // These statics exist once per Table type and length, not per text array, and are filled by the
  // first call. Two arrays of the same type and length would therefore share the first one's
  // texts, so give each its own table type.
  static const Table english = Texts<Table>(texts, false);
  static const Table spanish = Texts<Table>(texts, true);
  return services::IsSpanish() ? spanish : english;
}

// Shot-record offsets of the value blocks and of the densities.
constexpr uint16_t kSetBlock = 43, kActualBlock = 191, kDensities = 353;

// Entries not assigned here, namely 38, 39 and 59, keep the zero value, which is FieldKind::None.
ColumnFieldTableType BuildColumnFields() {
  ColumnFieldTableType t{};
  t[1] = {FieldKind::Date, 0, 0};
  t[2] = {FieldKind::Time, 2, 0};
  t[3] = {FieldKind::Word, 6, 0};
  t[4] = {FieldKind::Word, 8, 0};
  t[5] = {FieldKind::Name, 10, 0};
  t[6] = {FieldKind::LongInt, 35, 0};
  t[7] = {FieldKind::LongInt, 39, 0};
  // The set block from entry 8, the actual block from entry 40; entry 59 is left out of the
  // actual pressures.
  for (int pass = 0; pass < 2; ++pass) {
    // Both blocks are 132 bytes long: the set block runs from 43 to 174, just before entry 34 at
    // 175, and the actual block from 191 to 322, just before entry 67 at 323.
    const int first = pass == 0 ? 8 : 40;
    const uint16_t block = pass == 0 ? kSetBlock : kActualBlock;
    t[first] = {FieldKind::Real, block, 3};
    t[first + 1] = {FieldKind::Real, uint16_t(block + 6), 2};
    // In the set pass the four groups of six land in entries 10 to 15, 16 to 21, 22 to 27 and 28
    // to 33.
    for (int k = 1; k <= 6; ++k) {
      t[first + 1 + k] = {FieldKind::Real, uint16_t(block + 12 + 6 * (k - 1)), 1};
      t[first + 7 + k] = {FieldKind::Real, uint16_t(block + 48 + 6 * (k - 1)), 1};
      // In the actual pass k = 5 gives 40 + 13 + 5 = 58, and k = 6 adds one more to give 60, which
      // steps over 59.
      const int pressure = first + 13 + k + (pass == 1 && k == 6 ? 1 : 0);
      t[pressure] = {FieldKind::Integer, uint16_t(block + 84 + 2 * (k - 1)), 0};
      // Adding pass moves this group behind the gap, so the actual values take entries 61 to 66
      // and not 60 to 65.
      t[first + 19 + k + pass] = {FieldKind::Real, uint16_t(block + 96 + 6 * (k - 1)), 1};
    }
  }
  t[34] = {FieldKind::Word, 175, 0};
  t[35] = {FieldKind::Real, 177, 1};
  t[36] = {FieldKind::Real, 183, 1};
  t[37] = {FieldKind::Word, 189, 0};
  t[67] = {FieldKind::Real, 323, 1};
  t[68] = {FieldKind::Real, 329, 1};
  // The last round fills entry 74, the upper bound of the table, at offset 383.
  for (int k = 1; k <= 6; ++k) t[68 + k] = {FieldKind::Real, uint16_t(kDensities + 6 * (k - 1)), 3};
  return t;
}

}  // namespace

const SearchShiftNamesType& SearchShiftNames() {
  return VariantTable<SearchShiftNamesType>(kShiftNames);
}
const SearchFilterNamesType& SearchFilterNames() {
  return VariantTable<SearchFilterNamesType>(kFilterNames);
}
const OutputTargetNamesType& OutputTargetNames() {
  return VariantTable<OutputTargetNamesType>(kTargetNames);
}

// Sectors per track, sectors per FAT and the media byte appear in both halves of a row and must
// stay equal. LastTrack counts from 0: 0x27 is 39, so the first format has 40 * 2 * 9 = 720
// sectors, stored low byte first as 0xD0, 0x02.
const FloppyFormatTableType FloppyFormatTable = {{
    {0x02, 0x09, 0x27, 0x02, 0x07, 0xFD, {2, 1, 0, 2, 112, 0, 0xD0, 0x02, 0xFD, 2, 0, 9, 0, 2}},
    {0x02, 0x0F, 0x4F, 0x07, 0x0E, 0xF9, {1, 1, 0, 2, 224, 0, 0x60, 0x09, 0xF9, 7, 0, 15, 0, 2}},
    {0x02, 0x09, 0x4F, 0x03, 0x07, 0xF9, {2, 1, 0, 2, 112, 0, 0xA0, 0x05, 0xF9, 3, 0, 9, 0, 2}},
    {0x02, 0x12, 0x4F, 0x09, 0x0E, 0xF0, {1, 1, 0, 2, 224, 0, 0x40, 0x0B, 0xF0, 9, 0, 18, 0, 2}},
}};

// Only the first 30 bytes are listed; the language fills the rest up to 512 with zeros. Offsets
// 0Dh to 1Ah hold the same 14 bytes as BootFields of format 2.
const uint8_t BootSectorTemplate[kBootSectorBytes] = {
    0xEB, 0x34, 0x90,                           // jump over the parameter block
    'M',  'S',  'D',  'O', 'S', '3', '.', '3',  // OEM name
    0x00, 0x02,                                 // 0Bh bytes per sector: 512
    0x01,                                       // 0Dh sectors per cluster
    0x01, 0x00,                                 // 0Eh reserved sectors
    0x02,                                       // 10h FATs
    0xE0, 0x00,                                 // 11h root entries: 224
    0x60, 0x09,                                 // 13h total sectors: 2400
    0xF9,                                       // 15h media byte
    0x07, 0x00,                                 // 16h sectors per FAT
    0x0F, 0x00,                                 // 18h sectors per track
    0x02, 0x00,                                 // 1Ah heads
    0x00, 0x00,                                 // 1Ch hidden sectors
};

// Filled by a function call during static initialisation, so initialisers of globals in other
// source files must not rely on it.
const ColumnFieldTableType ColumnFieldTable = BuildColumnFields();

}  // namespace tools
