// Inside of the DOS services: the handle table, the drives with their folders and current
// directories, free-space figures of tests, injected faults, and the name resolution the
// file, search and directory calls share.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos/dos.h"

namespace platform::dos {

inline constexpr int kDriveCount = 26;
inline constexpr int kFirstFileHandle = 5;  // 0..4 are the standard devices

struct Handle {
  bool used = false;
  int fd = -1;
  uint32_t serial = 0;
  int drive = 0;  // 0 = A
  bool canRead = false;
  bool canWrite = false;
  bool stampPending = false;  // written since it was opened or stamped
  // The host file (device and inode), so that a change through one handle reaches the
  // bytes every other handle of the file has read ahead.
  uint64_t device = 0;
  uint64_t inode = 0;
  // Record files: the position in bytes (the host descriptor's own position is not used),
  // and the bytes of the file from aheadStart that a read brought in beyond what it asked.
  int64_t pos = 0;
  std::unique_ptr<char[]> ahead{};  // room for aheadRoom bytes
  std::size_t aheadRoom = 0;
  std::size_t aheadWindow = 0;  // the bytes the last window read asked for
  std::size_t aheadLength = 0;
  int64_t aheadStart = 0;
  // A save that replaces a whole file writes the new bytes into saveFile beside the file
  // (saveTarget, the real file a link leads to); its close flushes them to the disk and
  // renames them over the old file. Empty for a file written in place. A save that failed
  // on the way (a write, or a step done nothing because an error was waiting) keeps the old
  // file at its close.
  std::string saveTarget{};
  std::string saveFile{};
  bool saveFailed = false;
};

struct Drive {
  enum class Kind { None, Folder } kind = Kind::None;
  std::string folder;                // host folder (absolute), set up on first use
  bool makeOnUse = false;            // the folder is made when it is first used
  bool ready = false;                // folder checked (and made)
  std::string root;                  // canonical host folder once ready
  std::vector<std::string> current;  // current directory, host names of its parts
};

struct Fault {
  DosOp op;
  int countdown;
  int code;
};

struct DosState {
  std::vector<Handle> handles;  // index = DOS handle
  uint32_t nextSerial = 1;
  int currentDrive = 2;  // C:
  std::array<Drive, kDriveCount> drives;
  std::array<std::optional<int64_t>, kDriveCount> freeOverride;
  std::array<int32_t, kDriveCount> freeCluster{};  // of a test's free figure
  std::vector<Fault> faults;
  uint16_t exitCode = 0;  // of the last program Exec ran
  // The read-ahead room of the last closed record file, for the next one to read through
  // (a scan over many files then allocates it once).
  std::unique_ptr<char[]> spareAhead{};
  std::size_t spareAheadRoom = 0;
  SaveFlushFigures flushes;
};

DosState& State();

// Charges the cost of one DOS call on the PC clock.
void ChargeCall();

// Sets an I/O error (and ends the program when I/O checking is on).
void SetIOError(int code);
// True when an earlier error is still pending, so the operation must do nothing (with I/O
// checking on, the program ends with it instead).
bool IOPending();

// 0, or the error number an injected fault gives this operation.
int TakeFault(DosOp op);

// Host folder of a drive (0 = A) once it is set up; nullptr when the drive does not exist.
Drive* ReadyDrive(int drive);

// A DOS name resolved against the drive folders.
struct Resolved {
  int error = 0;  // 0, or 3 path not found / 15 invalid drive
  int drive = 0;
  std::string hostPath;            // full host path (upper-case last part when missing)
  std::string lastName;            // host name of the last part ("" for the drive root)
  std::vector<std::string> parts;  // host names of the parts below the drive root
  bool exists = false;
  bool isDir = false;
};
// Resolves a name; a missing last part is allowed (exists false), a missing directory on
// the way is path not found.
Resolved Resolve(std::string_view name);
// Splits a pattern into its directory part (as given) and its last part.
void SplitLastPart(std::string_view name, std::string_view& dir, std::string_view& last);
// Upper case of the ASCII letters.
std::string UpperName(std::string_view s);
// True when the host name fits the 8.3 form DOS shows.
bool FitsDosName(std::string_view name);

// Errors of host calls as DOS numbers.
int DosErrorOfErrno(int err, int fallback);

// File size and packed time stamp of a host file, from its status.
int32_t PackedHostTime(int64_t seconds);
void StampHostFile(int fd);  // with the DOS clock now

// Free-space accounting of a test's free figure on the drive, where a file takes its size
// in whole clusters. A file of the size that is to grow to the end: the end it may reach
// with the room there (the end itself without a figure), whose room is taken.
int64_t GrowFile(int drive, int64_t size, int64_t end);
// A file went from one size to another (cut, erased, or short of the end it was given):
// the room of the difference is given back, or taken.
void ResizedFile(int drive, int64_t from, int64_t to);

// Handles. The open handle of a file variable, or nullptr (inline: every record file
// call looks it up).
inline Handle* HandleOf(FileRec& f) {
  if (f.handle < 0) return nullptr;
  auto& handles = State().handles;
  if (static_cast<std::size_t>(f.handle) >= handles.size()) return nullptr;
  Handle& h = handles[static_cast<std::size_t>(f.handle)];
  if (!h.used || h.serial != f.serial) return nullptr;
  return &h;
}
int OpenHandle(FileRec& f, int fd, int drive, bool canRead, bool canWrite);
void ReleaseHandle(FileRec& f);

// Opening for the file variable: the open file's handle is set and 0 returned, or the
// error. Access 0 read, 1 write, 2 read/write.
int OpenExisting(FileRec& f, int access);
int CreateFile(FileRec& f, int access);
// Common start of an operation on an open file: the handle, or nullptr with the error set.
Handle* OpenHandleOf(FileRec& f);
// Closes whatever the file variable has open, stamping a written file, and ends a save
// that replaces a whole file: 0, or the error of the step of the save that failed.
int CloseHandle(FileRec& f);
// A step of the save the file variable has open was not done: the save keeps the old file.
void SaveStepMissed(FileRec& f);
// Drops the save the handle makes, if any: the old file stays as it was.
void DropSave(Handle& h);
// The host file of the handle was cut to the size: no handle of it keeps bytes read ahead
// beyond that.
void HostFileCut(const Handle& h, int64_t size);
// Another program may have changed any file: every read-ahead is dropped.
void ForgetReadAhead();

}  // namespace platform::dos
