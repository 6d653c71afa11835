// Record files, and what record and text files share: opening, closing, erase, rename and
// attributes.
#include "platform/host/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/host/time.h"

namespace platform::dos {

namespace {

unsigned OpenFlags(int access) {
  return access == 0 ? host::kOpenRead : access == 1 ? host::kOpenWrite : host::kOpenReadWrite;
}

int64_t HostSize(int fd) {
  return host::OpenSize(fd);
}

// Record files read ahead: a read that finds its bytes read ahead takes them from there, one
// that does not reads a window from its place on. The window starts small, so that reads
// here and there cost little, and doubles with every read that goes on where the last
// window ended, so that a file read from start to end costs one host call per large block.
constexpr std::size_t kFirstWindow = 16 * 1024;
constexpr std::size_t kLargestWindow = 256 * 1024;

int64_t AheadEnd(const Handle& h) {
  return h.aheadStart + static_cast<int64_t>(h.aheadLength);
}

// Every open handle of the same host file as h (h among them).
template <class F>
void ForEachHandleOfFile(const Handle& h, F f) {
  for (Handle& other : State().handles)
    if (other.used && other.device == h.device && other.inode == h.inode) f(other);
}

// Reads want bytes from the handle's position into p: what was read ahead, then the rest
// from the host through the window (or straight into p when it is larger than the window).
// The bytes got, or -1 with errno on failure.
int64_t ReadRecords(Handle& h, char* p, int64_t want) {
  int64_t got = 0;
  if (h.pos >= h.aheadStart && h.pos < AheadEnd(h)) {
    got = std::min(want, AheadEnd(h) - h.pos);
    std::memcpy(p, h.ahead.get() + (h.pos - h.aheadStart), static_cast<std::size_t>(got));
  }
  if (got == want) return got;
  int64_t at = h.pos + got, rest = want - got;
  // Going on where the window ended, or back over its start record by record.
  bool onwards = h.aheadLength > 0 && at == AheadEnd(h);
  bool back = h.aheadLength > 0 && at < h.aheadStart && at + rest >= h.aheadStart;
  std::size_t window = onwards || back ? std::min(2 * h.aheadWindow, kLargestWindow) : kFirstWindow;
  if (rest >= static_cast<int64_t>(window)) {
    int64_t n = host::ReadAt(h.fd, p + got, rest, at);
    return n < 0 ? -1 : got + n;
  }
  // Backwards the window ends where this read ends.
  int64_t start = back ? std::max<int64_t>(0, at + rest - static_cast<int64_t>(window)) : at;
  if (h.aheadRoom < window) {
    // What it held is read again anyway.
    DosState& s = State();
    if (s.spareAheadRoom >= window) {
      h.ahead = std::move(s.spareAhead);
      h.aheadRoom = std::exchange(s.spareAheadRoom, 0);
    } else {
      h.ahead.reset(new char[window]);
      h.aheadRoom = window;
    }
  }
  h.aheadWindow = window;
  h.aheadLength = 0;
  h.aheadStart = start;
  int64_t n = host::ReadAt(h.fd, h.ahead.get(), static_cast<int64_t>(window), start);
  if (n < 0) {
    // The window may reach a place the read did not ask for: only what it asked counts.
    n = host::ReadAt(h.fd, p + got, rest, at);
    return n < 0 ? -1 : got + n;
  }
  h.aheadLength = static_cast<std::size_t>(n);
  int64_t taken = std::clamp<int64_t>(n - (at - start), 0, rest);
  std::memcpy(p + got, h.ahead.get() + (at - start), static_cast<std::size_t>(taken));
  return got + taken;
}

// Bytes written at a place reach what every handle of the file has read ahead there.
void HostFileWritten(const Handle& h, const char* p, int64_t at, int64_t length) {
  ForEachHandleOfFile(h, [&](Handle& other) {
    int64_t from = std::max(at, other.aheadStart), to = std::min(at + length, AheadEnd(other));
    if (from < to)
      std::memcpy(other.ahead.get() + (from - other.aheadStart), p + (from - at),
                  static_cast<std::size_t>(to - from));
  });
}

// The file identity of a newly opened handle; a file made anew (cut to length 0) leaves
// nothing read ahead by its other handles.
void IdentifyHostFile(FileRec& f, bool cutToZero) {
  Handle* h = HandleOf(f);
  host::FileInfo info;
  if (!h || !host::OpenInfo(h->fd, info)) return;
  h->device = info.device;
  h->inode = info.inode;
  if (cutToZero) HostFileCut(*h, 0);
}

// The file a save writes before it takes the target's place: a hidden name beside the
// target (no DOS name begins with a dot, so no directory search shows it), on the target's
// own disk, so that the rename is one step of the host. A save cut off by a kill leaves it
// behind, and the next save of the file takes it over; the lock tells such a leftover from
// the file of a save that another handle or program is making at the same moment, which
// then gets a name of its own. -1 with errno when none can be made.
constexpr int kMostSaveFiles = 16;

int OpenSaveFile(const std::string& target, std::string& saveFile) {
  const std::size_t slash = target.rfind('/');
  const std::string stem = target.substr(0, slash + 1) + "." + target.substr(slash + 1) + "~";
  for (int n = 0; n < kMostSaveFiles; ++n) {
    saveFile = n == 0 ? stem : stem + std::to_string(n);
    int fd = host::Open(saveFile, host::kOpenReadWrite | host::kOpenCreate | host::kOpenNoFollow);
    if (fd < 0) {
      if (errno == ELOOP) continue;
      return -1;
    }
    host::FileInfo held, named;
    std::string holder;
    // Locked by a save under way, or renamed away by one that just ended.
    if (!host::LockExclusive(fd, holder) || !host::OpenInfo(fd, held) ||
        !host::Info(saveFile, named) || held.inode != named.inode || held.device != named.device ||
        !held.isFile) {
      host::Close(fd);
      continue;
    }
    if (held.size > 0 && !host::Truncate(fd, 0)) {
      host::Close(fd);
      return -1;
    }
    return fd;
  }
  errno = EEXIST;
  return -1;
}

// The new bytes of a save onto the disk, counted with their host time; false with errno
// when the host could not.
bool Flush(int fd) {
  SaveFlushFigures& figures = State().flushes;
  const int64_t start = host::MonotonicNs();
  const bool done = host::Sync(fd);
  const int savedErrno = errno;
  ++figures.count;
  figures.hostNs += host::MonotonicNs() - start;
  errno = savedErrno;
  return done;
}

// The end of a save: the new bytes flushed to the disk, then renamed over the old file, which
// the host does in one step, so that a kill or a power cut at any moment leaves the old file
// or the new one whole. A save that failed on the way, or whose flush or rename fails, is
// dropped and leaves the old file as it was. 0, or the error of the step that failed.
int FinishSave(Handle& h) {
  int err = 0;
  if (h.saveFailed) {
    err = -1;
  } else if ((err = TakeFault(DosOp::Sync)) != 0) {
  } else if (!Flush(h.fd)) {
    err = DosErrorOfErrno(errno, kDiskFull);
  } else if ((err = TakeFault(DosOp::Replace)) != 0) {
  } else {
    host::FileInfo old;
    const int64_t oldSize = host::Info(h.saveTarget, old) ? old.size : 0;
    if (host::Rename(h.saveFile, h.saveTarget)) {
      ResizedFile(h.drive, oldSize, 0);
      h.saveTarget.clear();
      return 0;
    }
    err = DosErrorOfErrno(errno, kAccessDenied);
  }
  DropSave(h);
  // A write that failed was told when it failed; the close tells that the file is not
  // replaced.
  return err < 0 ? kDiskFull : err;
}

}  // namespace

SaveFlushFigures SaveFlushes() {
  return State().flushes;
}

void DropSave(Handle& h) {
  if (h.saveTarget.empty()) return;
  ResizedFile(h.drive, HostSize(h.fd), 0);
  host::Erase(h.saveFile);
  h.saveTarget.clear();
}

void SaveStepMissed(FileRec& f) {
  if (Handle* h = HandleOf(f)) h->saveFailed = true;
}

void HostFileCut(const Handle& h, int64_t size) {
  ForEachHandleOfFile(h, [&](Handle& other) {
    if (AheadEnd(other) > size)
      other.aheadLength = static_cast<std::size_t>(std::max<int64_t>(0, size - other.aheadStart));
  });
}

void ForgetReadAhead() {
  for (Handle& h : State().handles) h.aheadLength = 0;
}

// --- Opening and closing ---------------------------------------------------------------

int OpenExisting(FileRec& f, int access) {
  if (int fault = TakeFault(DosOp::Open)) return fault;
  if (f.name.empty()) return kFileNotFound;
  Resolved r = Resolve(f.name);
  if (r.error) return kPathNotFound;
  if (!r.exists) return kFileNotFound;
  if (r.isDir) return kAccessDenied;
  host::FileInfo st;
  if (!host::Info(r.hostPath, st)) return kFileNotFound;
  if (!st.isFile) return kAccessDenied;
  // A write-protected file cannot be opened for writing, whoever runs the program.
  if (access != 0 && st.writeProtected) return kAccessDenied;
  int fd = host::Open(r.hostPath, OpenFlags(access));
  if (fd < 0) return DosErrorOfErrno(errno, kAccessDenied);
  f.hostPath = r.hostPath;
  int err = OpenHandle(f, fd, r.drive, access != 1, access != 0);
  if (!err) IdentifyHostFile(f, false);
  return err;
}

// A file made anew is a save that replaces it: the new bytes go beside the old file, which
// stays until the close renames them over it. Only where the host lets no file be made
// beside it (a folder without write permission) is the old file cut and written in place.
int CreateFile(FileRec& f, int access) {
  if (int fault = TakeFault(DosOp::Create)) return fault;
  if (f.name.empty()) return kPathNotFound;
  Resolved r = Resolve(f.name);
  if (r.error || r.parts.empty()) return kPathNotFound;
  host::FileInfo old;
  std::string target = r.hostPath;
  if (r.exists) {
    if (r.isDir) return kAccessDenied;
    if (!host::Info(r.hostPath, old) || !old.isFile) return kAccessDenied;
    if (old.writeProtected) return kAccessDenied;
    // A link is followed: the new file takes the place of the one it leads to.
    const std::string real = host::RealPath(r.hostPath);
    if (!real.empty()) target = real;
  }
  std::string saveFile;
  int fd = OpenSaveFile(target, saveFile);
  const bool inPlace = fd < 0 && (errno == EACCES || errno == EPERM);
  if (inPlace)
    fd = host::Open(r.hostPath, OpenFlags(access) | host::kOpenCreate | host::kOpenTruncate);
  if (fd < 0) return DosErrorOfErrno(errno, kAccessDenied);
  if (inPlace) {
    ResizedFile(r.drive, r.exists ? old.size : 0, 0);
  } else if (r.exists) {
    // The new file keeps the old one's permissions (and owner, where the host lets it).
    host::TakeOverOwnership(fd, old);
  }
  f.hostPath = r.hostPath;
  int err = OpenHandle(f, fd, r.drive, access != 1, access != 0);
  if (err) {
    if (!inPlace) host::Erase(saveFile);
    return err;
  }
  Handle* h = HandleOf(f);
  h->stampPending = true;
  if (!inPlace) {
    h->saveTarget = target;
    h->saveFile = saveFile;
  }
  // Handles of the old file go on reading it; one cut in place has nothing left to read.
  IdentifyHostFile(f, inPlace);
  return 0;
}

Handle* OpenHandleOf(FileRec& f) {
  if (f.mode == 0) {
    SetIOError(kFileNotAssigned);
    return nullptr;
  }
  Handle* h = HandleOf(f);
  if (!h || f.mode == kFmClosed) {
    SetIOError(kFileNotOpen);
    return nullptr;
  }
  return h;
}

namespace {
// The start of every call on an open record file: the call's cost, nothing while an I/O
// error waits to be read, then the open handle (nil, with the error set, when not open).
Handle* ReadyHandle(File& f) {
  ChargeCall();
  if (IOPending()) return nullptr;
  return OpenHandleOf(f);
}
}  // namespace

int CloseHandle(FileRec& f) {
  int err = 0;
  if (Handle* h = HandleOf(f)) {
    if (h->stampPending) StampHostFile(h->fd);
    if (!h->saveTarget.empty()) err = FinishSave(*h);
    DosState& s = State();
    if (h->aheadRoom > s.spareAheadRoom) {
      s.spareAhead = std::move(h->ahead);
      s.spareAheadRoom = std::exchange(h->aheadRoom, 0);
      h->aheadLength = 0;
    }
  }
  ReleaseHandle(f);
  if (f.mode != 0) f.mode = kFmClosed;
  return err;
}

// --- Record files ----------------------------------------------------------------------

void Assign(File& f, std::string_view name) {
  CloseHandle(f);
  f.name = std::string(name);
  f.hostPath.clear();
  f.mode = kFmClosed;
  f.recSize = 128;
}

void Reset(File& f, uint32_t recSize) {
  ChargeCall();
  if (IOPending()) return;
  if (f.mode == 0) return SetIOError(kFileNotAssigned);
  CloseHandle(f);
  if (recSize == 0) recSize = 1;
  int access = FileMode & 3;
  if (access == 3) access = 2;
  if (int err = OpenExisting(f, access)) return SetIOError(err);
  f.mode = kFmInOut;
  f.recSize = recSize;
}

void Rewrite(File& f, uint32_t recSize) {
  ChargeCall();
  if (IOPending()) return;
  if (f.mode == 0) return SetIOError(kFileNotAssigned);
  CloseHandle(f);
  if (recSize == 0) recSize = 1;
  if (int err = CreateFile(f, 2)) return SetIOError(err);
  f.mode = kFmInOut;
  f.recSize = recSize;
}

void BlockRead(File& f, void* buffer, uint32_t count, uint32_t* result) {
  if (result) *result = 0;
  Handle* h = ReadyHandle(f);
  if (!h) return;
  if (!h->canRead) return SetIOError(kAccessDenied);
  if (int fault = TakeFault(DosOp::Read)) return SetIOError(fault);
  int64_t want = static_cast<int64_t>(count) * f.recSize;
  int64_t got = ReadRecords(*h, static_cast<char*>(buffer), want);
  if (got < 0) return SetIOError(DosErrorOfErrno(errno, kReadPastEnd));
  h->pos += got;
  auto records = got == want ? count : static_cast<uint32_t>(got / f.recSize);
  if (result)
    *result = records;
  else if (records < count)
    SetIOError(kReadPastEnd);
}

void BlockWrite(File& f, const void* buffer, uint32_t count, uint32_t* result) {
  if (result) *result = 0;
  Handle* h = ReadyHandle(f);
  if (!h) return SaveStepMissed(f);
  if (!h->canWrite) return SetIOError(kAccessDenied);
  if (int fault = TakeFault(DosOp::Write)) {
    h->saveFailed = true;
    return SetIOError(fault);
  }
  int64_t want = static_cast<int64_t>(count) * f.recSize;
  int64_t size = HostSize(h->fd);
  int64_t pos = h->pos;
  int64_t reach = GrowFile(h->drive, size, pos + want);
  int err = 0;
  const char* bytes = static_cast<const char*>(buffer);
  int64_t done = host::WriteAt(h->fd, bytes, std::max<int64_t>(0, reach - pos), pos, err);
  if (done > 0) HostFileWritten(*h, bytes, pos, done);
  h->pos += done;
  // What the disk did not take goes back to its free figure.
  ResizedFile(h->drive, std::max(size, reach), std::max(size, pos + done));
  h->stampPending = true;
  if (done < want) h->saveFailed = true;
  auto records = static_cast<uint32_t>(done / f.recSize);
  if (err && err != ENOSPC) return SetIOError(DosErrorOfErrno(err, kDiskFull));
  if (result)
    *result = records;
  else if (records < count)
    SetIOError(kDiskFull);
}

void Seek(File& f, int32_t record) {
  Handle* h = ReadyHandle(f);
  if (!h) return;
  if (record < 0) return SetIOError(kReadPastEnd);
  h->pos = static_cast<int64_t>(record) * f.recSize;
}

int32_t FilePos(File& f) {
  Handle* h = ReadyHandle(f);
  if (!h) return 0;
  return static_cast<int32_t>(h->pos / f.recSize);
}

int32_t FileSize(File& f) {
  Handle* h = ReadyHandle(f);
  if (!h) return 0;
  return static_cast<int32_t>(HostSize(h->fd) / f.recSize);
}

bool Eof(File& f) {
  Handle* h = ReadyHandle(f);
  if (!h) return true;
  // A whole record read ahead behind the position: not at the end, the host need not say.
  if (h->pos >= h->aheadStart && h->pos + f.recSize <= AheadEnd(*h)) return false;
  if (h->pos >= h->aheadStart && h->pos / f.recSize < AheadEnd(*h) / f.recSize) return false;
  return h->pos / f.recSize >= HostSize(h->fd) / f.recSize;
}

void Truncate(File& f) {
  Handle* h = ReadyHandle(f);
  if (!h) return;
  if (!h->canWrite) return SetIOError(kAccessDenied);
  int64_t size = HostSize(h->fd);
  int64_t pos = h->pos;
  if (pos >= size) return;
  if (!host::Truncate(h->fd, pos)) {
    h->saveFailed = true;
    return SetIOError(DosErrorOfErrno(errno, kAccessDenied));
  }
  HostFileCut(*h, pos);
  ResizedFile(h->drive, size, pos);
  h->stampPending = true;
}

void Close(File& f) {
  ChargeCall();
  // The handle goes back to DOS even after an earlier error, so that reads which fail
  // again and again do not use up the handles; the pending error is kept, and a save left
  // unfinished by it keeps the old file.
  if (IOPending()) {
    SaveStepMissed(f);
    CloseHandle(f);
    return;
  }
  if (!OpenHandleOf(f)) return;
  int fault = TakeFault(DosOp::Close);
  if (fault) SaveStepMissed(f);
  int err = CloseHandle(f);
  SetIOError(fault ? fault : err);
}

// --- Either kind -----------------------------------------------------------------------

void Erase(FileRec& f) {
  ChargeCall();
  if (IOPending()) return;
  if (f.mode == 0) return SetIOError(kFileNotAssigned);
  if (int fault = TakeFault(DosOp::Erase)) return SetIOError(fault);
  if (f.name.empty()) return SetIOError(kFileNotFound);
  Resolved r = Resolve(f.name);
  if (r.error) return SetIOError(kPathNotFound);
  if (!r.exists) return SetIOError(kFileNotFound);
  host::FileInfo st;
  if (r.isDir || !host::Info(r.hostPath, st) || !st.isFile) return SetIOError(kAccessDenied);
  if (st.writeProtected) return SetIOError(kAccessDenied);
  if (!host::Erase(r.hostPath)) return SetIOError(DosErrorOfErrno(errno, kAccessDenied));
  ResizedFile(r.drive, st.size, 0);
}

void Rename(FileRec& f, std::string_view newName) {
  ChargeCall();
  if (IOPending()) return;
  if (f.mode == 0) return SetIOError(kFileNotAssigned);
  if (int fault = TakeFault(DosOp::Rename)) return SetIOError(fault);
  if (f.name.empty() || newName.empty()) return SetIOError(kFileNotFound);
  Resolved from = Resolve(f.name);
  if (from.error) return SetIOError(kPathNotFound);
  if (!from.exists || from.parts.empty()) return SetIOError(kFileNotFound);
  Resolved to = Resolve(newName);
  if (to.error || to.parts.empty()) return SetIOError(kPathNotFound);
  if (to.drive != from.drive) return SetIOError(kNotSameDevice);
  if (to.exists && to.hostPath != from.hostPath) return SetIOError(kAccessDenied);
  if (to.hostPath != from.hostPath && !host::Rename(from.hostPath, to.hostPath))
    return SetIOError(DosErrorOfErrno(errno, kAccessDenied));
  f.name = std::string(newName);
}

namespace {
// The host file of an attribute call; false, with DosError set, when there is none.
bool StatNamedFile(const FileRec& f, Resolved& r, host::FileInfo& st) {
  ChargeCall();
  r = Resolve(f.name);
  if (f.name.empty() || r.error) {
    DosError = f.name.empty() ? kFileNotFound : kPathNotFound;
    return false;
  }
  if (!r.exists || !host::Info(r.hostPath, st)) {
    DosError = kFileNotFound;
    return false;
  }
  return true;
}
}  // namespace

void GetFAttr(FileRec& f, uint8_t& attr) {
  attr = 0;
  Resolved r;
  host::FileInfo st;
  if (!StatNamedFile(f, r, st)) return;
  attr = st.isFolder ? kDirectory : kArchive;
  if (st.writeProtected) attr |= kReadOnly;
  DosError = 0;
}

void SetFAttr(FileRec& f, uint8_t attr) {
  Resolved r;
  host::FileInfo st;
  if (!StatNamedFile(f, r, st)) return;
  if ((attr & (kDirectory | kVolumeId)) || st.isFolder) {
    DosError = kAccessDenied;
    return;
  }
  // Read-only takes every write permission away; its end gives the owner's back.
  const uint32_t m = (attr & kReadOnly) ? (st.mode & ~uint32_t{0222}) : (st.mode | 0200);
  DosError = host::SetMode(r.hostPath, m) ? 0 : kAccessDenied;
}

}  // namespace platform::dos
