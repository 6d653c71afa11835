#include "services/log_files.h"

#include <algorithm>
#include <string>

#include "cycle/control_log_sampling.h"
#include "cycle/cycle_end.h"
#include "cycle/cycle_variables.h"
#include "cycle/shot_log_record.h"
#include "platform/dos/dos.h"
#include "platform/kit/datetime.h"
#include "platform/module_state.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/mould_pager.h"
#include "services/startup_units.h"
#include "services/variant.h"

namespace services {

namespace dos = platform::dos;

namespace {

struct LogFilesState {
  uint16_t dayLogCount = 0;
  std::string lastDayLogName;
  int32_t controlLogFirst = 1;
  int32_t controlLogLast = 0;
};
platform::Global<LogFilesState> logs;

const VariantText kWriteError = {"Error writing ", "Error escribiendo "};

constexpr std::string_view kDayLogFolder = "LOG\\";
constexpr std::string_view kDayLogPattern = "LOG\\*.LO5";
constexpr std::string_view kControlLogFolder = "CTRLLOG\\";
constexpr std::string_view kControlLogPattern = "CTRLLOG\\*.CTL";
// Greater than every day file's name of eight digits.
constexpr std::string_view kNoOldestName = "999999.LO5";
constexpr uint32_t kScreenBytes = 4000;
constexpr uint16_t kVideoSegment = 0xB800;
constexpr int32_t kControlLogBytes = sizeof(cycle::ControlLogBufferType);

// The logs are written with I/O checking off: a failure comes back as a result and is
// reported by the caller, never by ending the program.
using dos::QuietIO;

// Closes a file that a failed step left open, so that its handle is given back.
void CloseIfOpen(dos::File& f) {
  if (f.mode == dos::kFmInOut || f.mode == dos::kFmInput || f.mode == dos::kFmOutput) dos::Close(f);
  dos::IOResult();
}

bool Erase(std::string_view name) {
  QuietIO quiet;
  if (!dos::FileExists(name)) return false;
  dos::File f;
  dos::Assign(f, name);
  dos::Erase(f);
  return dos::IOResult() == 0;
}

void ReportWriteError(std::string_view name) {
  ShowErrorBox(std::string(kWriteError()) + std::string(name));
}

// The records a cycle of the given number of shots appends: one a shot, and the total
// record of a multi-shot mould whose shots are not separate parts.
int DayLogRecords(int shots) {
  if (shots > 1 && MouldRecordOf(cycle::CurrentMould, 0, MouldPages).SeparateParts == 0)
    return shots + 1;
  return shots;
}

// The room the day log needs at the end of this cycle: its records, when the storing step
// will append them (a cycle that built a shot record, with the day log on).
int32_t DayLogRoomOfCycle() {
  if (ConfigRecord.DayLogOn == 0 || cycle::CycleEngaged == 0 || cycle::LastBuiltShot == 0) return 0;
  return DayLogRecords(cycle::LastBuiltShot) * static_cast<int32_t>(sizeof(cycle::ShotLogRecord));
}

std::string ControlLogName(int32_t number) {
  return std::string(kControlLogFolder) + std::to_string(number) + ".CTL";
}

// The number of a control-log file name: its digits before ".CTL"; -1 for any other name.
int32_t ControlLogNumber(const std::string& name) {
  const std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string::npos || dot > 8) return -1;
  int32_t n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (name[i] < '0' || name[i] > '9') return -1;
    n = n * 10 + (name[i] - '0');
  }
  return n;
}

// Writes the records one by one; the number written before a write failed.
int WriteRecords(dos::File& f, const void* const* records, int count) {
  int written = 0;
  for (; written < count; ++written) {
    dos::BlockWrite(f, records[written], 1);
    if (dos::IOResult() != 0) break;
  }
  return written;
}

// Closes the file after its writes (ok: they all went well); false when a step failed (the
// file is closed all the same).
bool CloseWritten(dos::File& f, bool ok) {
  if (ok) {
    dos::Close(f);
    ok = dos::IOResult() == 0;
  }
  CloseIfOpen(f);
  return ok;
}

// After an open: writes the records one by one and closes the file; false when a step
// failed (the file is closed all the same).
bool WriteAndClose(dos::File& f, const void* const* records, int count) {
  const bool ok = dos::IOResult() == 0 && WriteRecords(f, records, count) == count;
  return CloseWritten(f, ok);
}

// Writes records at the end of the day file, which is made (empty) first when it is not
// there. They go after its last whole record, so a file whose end a power cut tore loses
// the piece only; a write that does not fit leaves the records that fit, whole, and the
// piece of the next one is cut back. Returns false when a step failed; sets made when the
// file was made.
bool AppendRecords(const std::string& name, const void* const* records, int count, bool& made) {
  QuietIO quiet;
  constexpr uint32_t kRecord = sizeof(cycle::ShotLogRecord);
  dos::File f;
  dos::Assign(f, name);
  made = !dos::FileExists(name);
  if (made) {
    dos::Rewrite(f, kRecord);
    dos::Close(f);
    if (dos::IOResult() != 0) return false;
  }
  uint8_t savedMode = dos::FileMode;
  dos::FileMode = 2;
  dos::Reset(f, kRecord);
  dos::FileMode = savedMode;
  const int32_t end = dos::FileSize(f);
  dos::Seek(f, end);
  bool ok = dos::IOResult() == 0;
  const int written = ok ? WriteRecords(f, records, count) : 0;
  ok = ok && written == count;
  if (!ok && f.mode == dos::kFmInOut) {
    dos::Seek(f, end + written);
    dos::Truncate(f);
    dos::IOResult();
  }
  return CloseWritten(f, ok);
}

// Makes the file (cutting one that is there) holding the bytes as its one record.
bool WriteWholeFile(std::string_view name, const void* bytes, uint32_t size) {
  QuietIO quiet;
  dos::File f;
  dos::Assign(f, name);
  dos::Rewrite(f, size);
  return WriteAndClose(f, &bytes, 1);
}

}  // namespace

uint16_t& DayLogCount = logs->dayLogCount;
std::string& LastDayLogName = logs->lastDayLogName;
int32_t& ControlLogFirst = logs->controlLogFirst;
int32_t& ControlLogLast = logs->controlLogLast;

void ScanDayLogs() {
  DayLogCount = 0;
  LastDayLogName.clear();
  std::string newest;
  dos::SearchRec s;
  for (dos::FindFirst(kDayLogPattern, dos::kArchive | dos::kReadOnly, s); dos::DosError == 0;
       dos::FindNext(s)) {
    ++DayLogCount;
    if (s.name > newest) newest = s.name;
  }
  if (!newest.empty()) LastDayLogName = std::string(kDayLogFolder) + newest;
}

void ScanControlLogs() {
  int32_t first = -1, last = -1;
  dos::SearchRec s;
  for (dos::FindFirst(kControlLogPattern, dos::kArchive | dos::kReadOnly, s); dos::DosError == 0;
       dos::FindNext(s)) {
    const int32_t n = ControlLogNumber(s.name);
    if (n < 0) continue;
    if (first < 0 || n < first) first = n;
    if (n > last) last = n;
  }
  ControlLogFirst = first < 0 ? 1 : first;
  ControlLogLast = first < 0 ? 0 : last;
}

void DeleteOldestLog(std::string_view Keep) {
  Beep(1000, 100);
  Beep(3000, 100);
  std::string oldest(kNoOldestName);
  bool found = false;
  dos::SearchRec s;
  for (dos::FindFirst(kDayLogPattern, dos::kAnyFile, s); dos::DosError == 0; dos::FindNext(s)) {
    if (std::string(kDayLogFolder) + s.name == Keep) continue;
    if (s.name < oldest) {
      oldest = s.name;
      found = true;
    }
  }
  if (found && Erase(std::string(kDayLogFolder) + oldest) && DayLogCount > 0) --DayLogCount;
}

void AppendShotLog() {
  using cycle::ShotRecords;
  const std::string name = std::string(kDayLogFolder) +
                           platform::kit::DateToDateString("yyyymmdd", ShotRecords[1].RecordDate) +
                           ".LO5";
  if (dos::DiskFree(0) < kDayLogSpaceNeeded) DeleteOldestLog(name);
  if (DayLogCount >= kMostDayFiles) DeleteOldestLog(name);

  const void* records[4];
  const int shots = cycle::CurrentShot;
  const int count = DayLogRecords(shots);
  for (int i = 0; i < shots; ++i) records[i] = &ShotRecords[i + 1];
  if (count > shots) records[shots] = &ShotRecords[cycle::kTotalRecordShot];

  // A file that is there is appended to, whatever name was written last: after the clock
  // was set back, the day's records are kept.
  bool made = false;
  const bool ok = AppendRecords(name, records, count, made);
  if (made && dos::FileExists(name)) ++DayLogCount;
  LastDayLogName = name;
  if (!ok) ReportWriteError(name);
}

void WriteControlLog() {
  if (ConfigRecord.ControlLogOn == 0) return;
  // A cycle given up before its first sample would write the last cycle's samples again.
  if (!cycle::ControlLogSampled) return;
  if (!cycle::TakeControlLogBuffer()) return;
  if (dos::DiskFree(0) < kControlLogSpaceNeeded) {
    Erase(ControlLogName(ControlLogFirst));
    ++ControlLogFirst;
  }
  // The day log's records of the cycle come before the diagnostics: on a disk without room
  // for both (each file takes whole clusters), the control-log file is not written, and its
  // number stays for the next one.
  cycle::ControlLogSampled = 0;
  const int64_t cluster = std::max<int32_t>(1, dos::DiskClusterSize(0));
  const auto clusters = [cluster](int64_t bytes) {
    return (bytes + cluster - 1) / cluster * cluster;
  };
  if (dos::DiskFree(0) < clusters(kControlLogBytes) + clusters(DayLogRoomOfCycle())) {
    ReportWriteError(ControlLogName(ControlLogLast + 1));
    return;
  }
  // The number of samples of the cycle, in the last field of sample 0.
  cycle::ControlLogBuffer->Samples[0].CycleInfo = cycle::ControlLogIndex;
  ++ControlLogLast;
  const std::string name = ControlLogName(ControlLogLast);
  const bool ok = WriteWholeFile(name, cycle::ControlLogBuffer, kControlLogBytes);
  if (ControlLogFirst + (kMostControlLogFiles - 1) < ControlLogLast) {
    Erase(ControlLogName(ControlLogFirst));
    ++ControlLogFirst;
  }
  if (!ok) ReportWriteError(name);
}

void SaveScreenToFile(std::string_view Name) {
  uint8_t image[kScreenBytes];
  for (uint16_t i = 0; i < kScreenBytes; ++i) image[i] = platform::MemRead8(kVideoSegment, i);
  if (!WriteWholeFile(Name, image, kScreenBytes)) ReportWriteError(Name);
}

bool LoadScreenFromFile(std::string_view Name) {
  uint8_t image[kScreenBytes];
  bool ok;
  {
    QuietIO quiet;
    dos::File f;
    dos::Assign(f, Name);
    uint8_t savedMode = dos::FileMode;
    dos::FileMode = 0;
    dos::Reset(f, kScreenBytes);
    dos::FileMode = savedMode;
    ok = dos::IOResult() == 0;
    if (ok) {
      dos::BlockRead(f, image, 1);
      ok = dos::IOResult() == 0;
    }
    CloseIfOpen(f);
  }
  if (!ok) return false;
  for (uint16_t i = 0; i < kScreenBytes; ++i) platform::MemWrite8(kVideoSegment, i, image[i]);
  return true;
}

}  // namespace services
