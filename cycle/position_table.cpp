/*
 * Builds the map from position to mould, counts shots and tests drive letters. BuildPositionTable
 * fills module state that is read through the PositionTable reference, and CountShot changes the
 * service counters for CurrentMould and shows them at once. The reference must be defined after
 * positions, to which it binds.
 */
#include "cycle/position_table.h"

#include "cycle/cycle_variables.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "services/config_records.h"
#include "services/data_files.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/preset_counters.h"

namespace cycle {

namespace {
struct PositionTableState {
  PositionTableType positionTable;
};
platform::Global<PositionTableState> positions;

constexpr uint8_t kCounterAttr = 0x0C;
constexpr int kCounterRow = 4;
constexpr int kMouldShotsColumn = 37;
constexpr int kPresetColumn = 57;
}  // namespace

PositionTableType& PositionTable = positions->positionTable;

void BuildPositionTable() {
  // Clearing first removes positions that are no longer assigned; if the multi-position table is
  // selected but not loaded, just the special position is filled.
  PositionTable.Fill(0);
  if (services::ConfigRecord.PositionTableFromMultiPosition) {
    if (services::MultiPositionTable) {
      for (const services::MultiPositionEntry& entry : *services::MultiPositionTable) {
        if (entry.Position == 0) continue;
        // The position is checked before it is used as an index. Mould 0 passes, so such an entry
        // empties a position filled earlier.
        if (entry.Position > kHighestPosition || entry.Mould > services::kHighestMould) continue;
        PositionTable[entry.Position] = entry.Mould;
      }
    }
  } else {
    for (uint16_t mould = 1; mould <= services::kHighestMould; ++mould) {
      uint16_t position = services::MouldRecordOf(mould, 0, services::MouldPages).PositionNumber;
      if (position == 0 || position > kHighestPosition) continue;
      PositionTable[position] = mould;
    }
  }
  // Must stay last, so that no entry or mould record can take position 255.
  PositionTable[kSpecialMould] = kSpecialMould;
}

void CountShot(bool Faulty) {
  using services::ConfigRecord;
  // The record must be taken before the pointer is dereferenced.
  if (!services::TakeConsumptionRecord()) services::FatalOutOfMemory();
  services::ConsumptionRecordType& counts = *services::ConsumptionRecord;
  const uint16_t m = CurrentMould;
  // The 16-bit counters wrap from 65535 to 0.
  if (Faulty) {
    ++counts.FaultyShots;
    ++counts.FaultyShotsOfMould[m];
    if (ConfigRecord.ExtraMouldCounters) ++counts.ExtraFaultyShotsOfMould[m];
  } else {
    ++counts.GoodShots;
    ++counts.GoodShotsOfMould[m];
    if (ConfigRecord.ExtraMouldCounters) ++counts.ExtraGoodShotsOfMould[m];
    if (ConfigRecord.PresetCountersKept) {
      // A counter of 0 that runs down becomes 65535 and counts as unlimited from then on;
      // the cycle start stops a mould at 0 before it shoots.
      auto& preset = services::PresetCounters[m];
      // A value at or above kNoPresetLimit means unlimited and is not run down; 12 becomes 11.
      if (m != kSpecialMould && preset < services::kNoPresetLimit) --preset;
      platform::kit::FastWrite(platform::IntStr(preset, 6), kCounterRow, kPresetColumn,
                               kCounterAttr);
    }
  }
  platform::kit::FastWrite(platform::IntStr(counts.GoodShotsOfMould[m], 6), kCounterRow,
                           kMouldShotsColumn, kCounterAttr);
}

bool DriveExists(char Drive) {
  using namespace platform::dos;
  const uint8_t remembered = GetCurrentDrive();
  char letter = Drive >= 'a' && Drive <= 'z' ? static_cast<char>(Drive - 'a' + 'A') : Drive;
  if (letter >= 'A' && letter <= 'Z') SetCurrentDrive(static_cast<uint8_t>(letter - 'A'));
  // Existence is told by reading the drive back: after selecting 'D', a current drive number of 3
  // gives 'D' and true. A character that is no letter selects nothing and never matches.
  const bool result = static_cast<char>('A' + GetCurrentDrive()) == Drive;
  SetCurrentDrive(remembered);
  return result;
}

}  // namespace cycle
