/*
 * Moves the PLC event ring, its index and the two comparison images between the machine variables
 * and one fixed-size record on disk. Both directions go through a local store, so the machine
 * variables change only after the read attempts are over, from the record or from an empty store.
 */
#include "services/plc_event_file.h"

#include "machine/plc_values.h"
#include "services/data_files.h"
#include "services/startup_units.h"

namespace services {

namespace {

constexpr std::string_view kPlcEventMessage =
    "plcfejlinformations data ikke laest / er slettet (PLCELAST.DAT)";
constexpr int kMostAttempts = 6;

}  // namespace

void ReadPlcEventFile() {
  PlcEventStoreType store{};
  bool failed = false;
  int attempts = 0;
  do {
    // A success ends the loop at once, so five failures followed by a good read still load the
    // record.
    failed = ReadRecord("PLCELAST.DAT", &store, sizeof(store)) != 0;
    ++attempts;
    if (failed) DataFilesBeep(100, 500);
  } while (failed && attempts < kMostAttempts);
  if (failed) {
    // Drops whatever a failed attempt may have left in the store.
    store = PlcEventStoreType{};
    ShowMissingDataMessage(kPlcEventMessage);
  }
  // An index outside the ring would send the next event past its last slot.
  if (store.PlcEventIndex >= kPlcEventSlots) store.PlcEventIndex = 0;
  machine::PlcEventIndex = store.PlcEventIndex;
  machine::PreviousFaultBits = store.PreviousFaultBits;
  machine::PlcEventRing = store.PlcEventRing;
  machine::PreviousMessageBits = store.PreviousMessageBits;
}

void WritePlcEventFile() {
  PlcEventStoreType store{};
  store.PlcEventIndex = machine::PlcEventIndex;
  store.PreviousFaultBits = machine::PreviousFaultBits;
  store.PlcEventRing = machine::PlcEventRing;
  store.PreviousMessageBits = machine::PreviousMessageBits;
  WriteRecordFile("PLCELAST.DAT", &store, sizeof(store));
}

}  // namespace services
