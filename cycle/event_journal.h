// The event journal (the collector's SystemEventUnit): every page, action and state change
// of the collector that the cycle reports (SystemEvents 51..62: idle alarm, the pages of
// the key dispatcher, program start, first shot after an idle alarm, stop request) goes with
// its date and time into a ring of the last 4000 events in "EVENTLOG.DAT" in the working
// directory, so that the history survives a restart. The journal's idle tick also fetches
// the PLC's fault and message bit images and runs the PLC event scans on them.
//
// "EVENTLOG.DAT": 4001 records of 24 bytes. Record 0 is the JournalHeader, records 1..4000
// the ring slots 0..3999 (JournalEntry); a slot never written is all zero. NextSlot points at
// the oldest entry once the ring is full.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/pascal/pstring.h"

namespace cycle {

inline constexpr std::string_view kJournalFileName = "EVENTLOG.DAT";
inline constexpr uint16_t kJournalSlots = 4000;
// A file that is not a journal of this size is kept under this name, or the first free one
// of "EVENTLOG.O01" .. "EVENTLOG.O99" when it is taken, and a new journal is made. With all
// of them taken the file stays where it is and the events are not journalled.
inline constexpr std::string_view kJournalSavedName = "EVENTLOG.OLD";

#pragma pack(push, 1)

struct JournalHeader {
  char Signature[4];  // "EVJ1"
  uint16_t Slots;     // 4000
  uint16_t NextSlot;  // slot of the next entry, 0..3999
  uint32_t Recorded;  // entries written since the file was made
  uint8_t Reserved[12];
};

struct JournalEntry {
  uint16_t Number;  // SystemEvent number; 0 = slot never written
  uint8_t Flag;     // 1 a page or action begins, 0 it ends
  uint8_t Reserved;
  uint16_t Day;          // DayNumber
  int32_t Milliseconds;  // MsOfDay
  int32_t Value;
  platform::PString<9> Source;  // "System"
};

#pragma pack(pop)

static_assert(offsetof(JournalHeader, Signature) == 0);
static_assert(offsetof(JournalHeader, Slots) == 4);
static_assert(offsetof(JournalHeader, NextSlot) == 6);
static_assert(offsetof(JournalHeader, Recorded) == 8);
static_assert(offsetof(JournalHeader, Reserved) == 12);
static_assert(sizeof(JournalHeader) == 24);
static_assert(offsetof(JournalEntry, Number) == 0);
static_assert(offsetof(JournalEntry, Flag) == 2);
static_assert(offsetof(JournalEntry, Reserved) == 3);
static_assert(offsetof(JournalEntry, Day) == 4);
static_assert(offsetof(JournalEntry, Milliseconds) == 6);
static_assert(offsetof(JournalEntry, Value) == 10);
static_assert(offsetof(JournalEntry, Source) == 14);
static_assert(sizeof(JournalEntry) == 24);

// SystemEvents of the collector.
inline constexpr uint16_t kEventIdleAlarm = 51;
inline constexpr uint16_t kEventControlLogPage = 52;
inline constexpr uint16_t kEventPlcPage = 53;
inline constexpr uint16_t kEventErrorBufferPage = 54;
inline constexpr uint16_t kEventProgramStart = 60;
// The machine's stop request (flag 1 when seen, 0 when it was served and released).
inline constexpr uint16_t kEventStopRequest = 61;
inline constexpr uint16_t kEventFirstShotAfterIdleAlarm = 62;

// The PLC's event images: bytes of "PlcBConf.dat" (PlcConfigRecord) give the data block
// (0: the PLC keeps none, no fetch) and the word of the 20-byte fault image; the 64-byte
// message image lies 10 words further. With a PLC on 3964R the idle tick fetches both at
// most every 10 s, 60 s after a fetch that failed, and never while the strobe input or an
// open-MK request is active. A failure is counted and not reported: the images wait for
// the next fetch.
inline constexpr int kPlcImageBlockByte = 0;
inline constexpr int kPlcImageWordByte = 1;
inline constexpr uint8_t kPlcFaultImageBytes = 20;
inline constexpr uint8_t kPlcMessageImageWordOffset = 10;
inline constexpr uint8_t kPlcMessageImageBytes = 64;
inline constexpr int32_t kPlcImageIntervalMs = 10000;
inline constexpr int32_t kPlcImageRetryMs = 60000;
// Failed image fetches since start-up.
extern uint32_t& PlcImageFetchFailures;

// Writes one entry (the date and time of now) into the next slot of the ring. A journal that
// cannot be written is not reported: the machine goes on.
void RecordSystemEvent(uint8_t flag, uint16_t number, int32_t value, std::string_view source);
// 1 once at start-up: opens the journal (a missing or foreign file gives a new, empty one).
// 0 in every idle pass: fetches the PLC's event images when due and scans them when they
// came.
void SystemEventTick(uint8_t startUp);

// Entries in the journal (at most 4000).
uint16_t JournalCount();
// The entry back entries before the newest (0 = the newest); false when there is none.
bool ReadJournalEntry(uint16_t back, JournalEntry& entry);

}  // namespace cycle
