/*
 * Keeps the preset counters and the consumption record in module state and moves them to and from
 * their files. The presets are part of that state, while the consumption record is a heap block
 * taken on first use. AddShotConsumption adds one cycle's weights and writes the record at once,
 * so the file follows each addition.
 */
#include "services/preset_counters.h"

#include "cycle/flow_measurement.h"
#include "platform/module_state.h"
#include "services/data_files.h"
#include "services/message_boxes.h"

namespace services {

namespace {

struct PresetCountersState {
  PresetCountersType presetCounters;
  ConsumptionRecordType* consumption = nullptr;
};
platform::Global<PresetCountersState> counters;

constexpr std::string_view kPresetMessage = " Forvalg ikke laest / er slettet (FORVALG.DAT)";
constexpr std::string_view kConsumptionMessage =
    "forbrug data ikke laest / er slettet (FORBRUG.DAT)";

// Returns a reference, so a failed allocation has to end in FatalOutOfMemory before the pointer is
// used.
ConsumptionRecordType& Consumption() {
  if (!TakeConsumptionRecord()) FatalOutOfMemory();
  return *ConsumptionRecord;
}

}  // namespace

PresetCountersType& PresetCounters = counters->presetCounters;
// Refers to the stored pointer itself, so the assignment in TakeConsumptionRecord lands in the
// module state.
ConsumptionRecordType*& ConsumptionRecord = counters->consumption;

bool TakeConsumptionRecord() {
  if (!ConsumptionRecord) ConsumptionRecord = platform::NewRecord<ConsumptionRecordType>();
  return ConsumptionRecord != nullptr;
}

void ReadPresetFile() {
  ReadRecordFile("Forvalg.dat", &PresetCounters, sizeof(PresetCounters), kPresetMessage);
}

void WritePresetFile() {
  WriteRecordFile("Forvalg.dat", &PresetCounters, sizeof(PresetCounters));
}

void ReadConsumptionFile() {
  ReadRecordFile("Forbrug.dat", &Consumption(), sizeof(ConsumptionRecordType), kConsumptionMessage);
}

void AddShotConsumption(bool Faulty) {
  ConsumptionRecordType& record = Consumption();
  for (int k = 1; k <= 6; ++k) {
    const auto& shots = cycle::ComponentWeightTable[k];
    // Shots of 1.2, 0.8 and 0.5 kg give 2.5 kg, added to both totals and, when Faulty, to both
    // faulty totals.
    platform::Real6 w = shots[1] + shots[2] + shots[3];
    record.TotalWeight[k] += w;
    if (Faulty) record.FaultyWeight[k] += w;
    record.SecondTotalWeight[k] += w;
    if (Faulty) record.SecondFaultyWeight[k] += w;
  }
  WriteConsumptionFile();
}

void WriteConsumptionFile() {
  const ConsumptionRecordType& record = Consumption();
  // Over the start of the file, so that bytes beyond the record stay; a missing file is made.
  if (!WriteRecordInto("Forbrug.dat", &record, sizeof(record)))
    WriteRecordFile("Forbrug.dat", &record, sizeof(record));
}

}  // namespace services
