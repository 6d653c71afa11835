#include "cycle/event_journal.h"

#include <cstring>
#include <string>

#include "machine/flow_cards.h"
#include "machine/io_cards.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "services/config_records.h"
#include "services/data_files.h"

namespace cycle {

namespace dos = platform::dos;

namespace {

constexpr char kSignature[4] = {'E', 'V', 'J', '1'};

struct JournalState {
  bool open = false;  // the header below is the file's
  JournalHeader header{};
  // The fetch of the PLC's event images: when the last one was tried (ms of the day) and
  // whether it failed.
  bool imagesTried = false;
  bool imagesFailed = false;
  int32_t imagesTriedAt = 0;
  uint32_t imageFailures = 0;
};
platform::Global<JournalState> journal;

// File operations of the journal never end the program and leave a clean I/O state.
using dos::QuietIO;

void CloseIfOpen(dos::File& f) {
  dos::IOResult();
  if (f.mode == dos::kFmInput || f.mode == dos::kFmOutput || f.mode == dos::kFmInOut) dos::Close(f);
  dos::IOResult();
}

JournalHeader NewHeader() {
  JournalHeader h{};
  std::memcpy(h.Signature, kSignature, sizeof(kSignature));
  h.Slots = kJournalSlots;
  return h;
}

bool HeaderValid(const JournalHeader& h) {
  return std::memcmp(h.Signature, kSignature, sizeof(kSignature)) == 0 &&
         h.Slots == kJournalSlots && h.NextSlot < kJournalSlots;
}

bool OpenFile(dos::File& f) {
  dos::Assign(f, kJournalFileName);
  uint8_t savedMode = dos::FileMode;
  dos::FileMode = 2;
  dos::Reset(f, sizeof(JournalEntry));
  dos::FileMode = savedMode;
  return dos::IOResult() == 0;
}

// Makes a new, empty journal file.
bool CreateJournal() {
  JournalHeader h = NewHeader();
  dos::File f;
  dos::Assign(f, kJournalFileName);
  dos::Rewrite(f, sizeof(JournalEntry));
  dos::BlockWrite(f, &h, 1);
  static const JournalEntry kEmpty[100] = {};
  for (int written = 0; written < kJournalSlots; written += 100) dos::BlockWrite(f, kEmpty, 100);
  dos::Close(f);
  bool made = dos::IOResult() == 0;
  CloseIfOpen(f);
  if (made) journal->header = h;
  return made;
}

// The first free name of "EVENTLOG.OLD", "EVENTLOG.O01" .. "EVENTLOG.O99"; empty when every
// one is taken.
std::string FreeSavedName() {
  if (!dos::FileExists(kJournalSavedName)) return std::string(kJournalSavedName);
  std::string name(kJournalFileName.substr(0, kJournalFileName.find('.')));
  for (int n = 1; n <= 99; ++n) {
    std::string candidate = name + ".O" + char('0' + n / 10) + char('0' + n % 10);
    if (!dos::FileExists(candidate)) return candidate;
  }
  return {};
}

// A file that is not a journal of this layout is kept aside under a free name rather than
// overwritten; an earlier one set aside stays as it is. False when it could not be moved.
bool SetAside() {
  std::string saved = FreeSavedName();
  if (saved.empty()) return false;
  dos::File f;
  dos::Assign(f, kJournalFileName);
  dos::Rename(f, saved);
  return dos::IOResult() == 0;
}

void OpenJournal() {
  QuietIO quiet;
  journal->open = false;
  if (!dos::FileExists(kJournalFileName)) {
    journal->open = CreateJournal();
    return;
  }
  dos::File f;
  if (!OpenFile(f)) {
    // Not to be had now (write-protected, no handle left): the next event tries again, and
    // the history stays as it is.
    CloseIfOpen(f);
    return;
  }
  JournalHeader h{};
  const bool sized = dos::FileSize(f) == kJournalSlots + 1;
  dos::BlockRead(f, &h, 1);
  const bool read = dos::IOResult() == 0 && sized;
  CloseIfOpen(f);
  if (read && HeaderValid(h)) {
    journal->header = h;
    journal->open = true;
    return;
  }
  // A file that cannot be moved aside is not overwritten: the events are lost instead.
  if (SetAside()) journal->open = CreateJournal();
}

// Where the PLC keeps its event images: data block (0: none) and word of the fault image;
// the message image follows it at word + 10.
bool ImageAddress(uint8_t& block, uint8_t& word) {
  const services::ConfigRecordType& config = services::ConfigRecord;
  if (config.PlcPresent == 0 || config.PlcProtocol != services::kProtocol3964R) return false;
  block = services::PlcConfigRecord.Bytes[kPlcImageBlockByte];
  word = services::PlcConfigRecord.Bytes[kPlcImageWordByte];
  // Both images must lie within the block's 256 words.
  return block != 0 && word + kPlcMessageImageWordOffset + kPlcMessageImageBytes / 2 <= 256;
}

bool ImagesDue() {
  const JournalState& j = *journal;
  if (!j.imagesTried) return true;
  int32_t elapsed = platform::kit::TimeMs() - j.imagesTriedAt;
  if (elapsed < 0) elapsed += platform::kit::kSecondsPerDay * 1000;  // midnight
  return elapsed >= (j.imagesFailed ? kPlcImageRetryMs : kPlcImageIntervalMs);
}

// Both images, or neither: a failed fetch leaves the images as they were. The receive
// buffer is the cycle's and gets its bytes back.
void FetchPlcEventImages() {
  uint8_t block = 0, word = 0;
  if (!ImageAddress(block, word) || !ImagesDue()) return;
  // The machine is about to start a cycle: the line is the cycle's.
  if (machine::StrobeInput() || machine::OpenMixingHeadInput(1) || machine::OpenMixingHeadInput(2))
    return;
  JournalState& j = *journal;
  j.imagesTried = true;
  j.imagesTriedAt = platform::kit::TimeMs();
  const machine::PlcBuffer kept = machine::PlcReceiveBuffer;
  machine::FaultBitImage faults{};
  bool fetched = machine::PlcFetch(block, word, kPlcFaultImageBytes);
  if (fetched) {
    for (int i = 0; i < kPlcFaultImageBytes; ++i) faults[i] = machine::PlcReceiveBuffer[i];
    fetched = machine::PlcFetch(block, static_cast<uint8_t>(word + kPlcMessageImageWordOffset),
                                kPlcMessageImageBytes);
  }
  if (fetched) {
    machine::PlcFaultBits = faults;
    for (int i = 0; i < kPlcMessageImageBytes; ++i)
      machine::PlcMessageBits[i] = machine::PlcReceiveBuffer[i];
    machine::PlcEventImagesReceived = true;
  } else {
    ++j.imageFailures;
  }
  j.imagesFailed = !fetched;
  machine::PlcReceiveBuffer = kept;
}

}  // namespace

uint32_t& PlcImageFetchFailures = journal->imageFailures;

void RecordSystemEvent(uint8_t flag, uint16_t number, int32_t value, std::string_view source) {
  if (!journal->open) OpenJournal();
  if (!journal->open) return;
  QuietIO quiet;
  JournalEntry entry{};
  entry.Number = number;
  entry.Flag = flag;
  entry.Day = platform::kit::Today();
  entry.Milliseconds = platform::kit::TimeMs();
  entry.Value = value;
  entry.Source = source;
  JournalHeader& h = journal->header;
  JournalHeader next = h;
  next.NextSlot = static_cast<uint16_t>((h.NextSlot + 1) % kJournalSlots);
  ++next.Recorded;
  dos::File f;
  if (!OpenFile(f)) {
    CloseIfOpen(f);
    // A journal that cannot be opened now loses this event but keeps its history; one that
    // went away while the collector ran starts again.
    if (dos::FileExists(kJournalFileName) || !CreateJournal()) return;
    next = h;
    next.NextSlot = 1;
    next.Recorded = 1;
    if (!OpenFile(f)) {
      CloseIfOpen(f);
      return;
    }
  }
  dos::Seek(f, 1 + h.NextSlot);
  dos::BlockWrite(f, &entry, 1);
  dos::Seek(f, 0);
  dos::BlockWrite(f, &next, 1);
  dos::Close(f);
  if (dos::IOResult() == 0) h = next;
  CloseIfOpen(f);
}

void SystemEventTick(uint8_t startUp) {
  if (startUp == 1) {
    OpenJournal();
    return;
  }
  FetchPlcEventImages();
  if (machine::PlcEventImagesReceived) {
    machine::PlcEventImagesReceived = false;
    machine::ScanPlcFaultBits();
    machine::ScanPlcMessageBits();
  }
}

uint16_t JournalCount() {
  if (!journal->open) OpenJournal();
  if (!journal->open) return 0;
  const JournalHeader& h = journal->header;
  return h.Recorded >= kJournalSlots ? kJournalSlots : static_cast<uint16_t>(h.Recorded);
}

bool ReadJournalEntry(uint16_t back, JournalEntry& entry) {
  if (back >= JournalCount()) return false;
  QuietIO quiet;
  const JournalHeader& h = journal->header;
  const int slot = (h.NextSlot + kJournalSlots - 1 - back) % kJournalSlots;
  dos::File f;
  bool read = false;
  if (OpenFile(f)) {
    dos::Seek(f, 1 + slot);
    dos::BlockRead(f, &entry, 1);
    read = dos::IOResult() == 0;
  }
  CloseIfOpen(f);
  return read && entry.Number != 0;
}

}  // namespace cycle
