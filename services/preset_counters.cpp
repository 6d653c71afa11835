#include "services/preset_counters.h"

#include <string>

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
constexpr std::string_view kConsumptionFile = "Forbrug.dat";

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
  ReadRecordFile(kConsumptionFile, &Consumption(), sizeof(ConsumptionRecordType),
                 kConsumptionMessage);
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
  // Saved whole like every record file, so that a save cut off leaves the old file; bytes a
  // longer file holds beyond the record go with it. A file that is there but cannot be read
  // is left as it is.
  std::string image(reinterpret_cast<const char*>(&record), sizeof(record));
  if (!ReadBytesBeyond(kConsumptionFile, sizeof(record), image)) return;
  WriteRecordFile(kConsumptionFile, image.data(), static_cast<uint32_t>(image.size()));
}

}  // namespace services
