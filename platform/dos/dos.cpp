/*
 * Builds the drive table and handle table of the emulated DOS from the PC's settings, and gives
 * the services that file, disk, clock and command-line calls rest on. Per-PC data sits in the
 * DosState reached through State(), while the I/O result, DosError and open mode sit in a separate
 * globals block. A file operation asks IOPending first, may take an injected error from TakeFault,
 * and reports a failure through SetIOError until IOResult clears it. Drive numbers pass through
 * DriveIndex and ReadyDrive, which resolves a folder on its first use. Calls that stand for DOS
 * functions charge the PC clock before they work.
 */
#include "platform/dos/dos.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>

#include "platform/dos/state.h"
#include "platform/host/files.h"
#include "platform/host/process.h"
#include "platform/host/time.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/bios.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {

// A drive letter's folder from its setting: "" keeps the default, "none" means no drive.
// A folder the setting names must exist; only the default folder (D: the folder "D" of the
// working directory) is made, and only that one folder, when the drive is first used.
void SetUpDrive(dos::Drive& d, char letter, const std::string& setting, const std::string& workDir,
                const std::string& fallback) {
  // An unset letter without a fallback ends as no drive here: E: has "" for both, so value is
  // empty. An unset D: gets "D" and goes on.
  std::string value = setting.empty() ? fallback : setting;
  if (value.empty() || dos::UpperName(value) == "NONE") {
    d.kind = dos::Drive::Kind::None;
    return;
  }
  d.kind = dos::Drive::Kind::Folder;
  d.folder = host::InFolder(workDir, value);
  // Only the fallback folder may be made later by ReadyDrive; it is not checked here because it
  // need not exist yet.
  d.makeOnUse = setting.empty();
  if (d.makeOnUse) return;
  std::string problem = host::FolderProblem(d.folder);
  if (!problem.empty())
    BadSetting(std::string("DRIVE_") + letter, setting, problem + " (" + d.folder + ")",
               "an existing folder, or none");
}

// "major.minor", each a number of 0 to 255 (DOS gives them as one byte each).
bool ParseDosVersion(const std::string& v, unsigned& major, unsigned& minor) {
  // For "6.22" dot is 1 and two characters follow it. At most three digits are let through on
  // either side, so stoul can neither throw nor overflow.
  std::size_t dot = v.find('.');
  if (dot == std::string::npos || dot == 0 || dot > 3 || v.size() - dot - 1 == 0 ||
      v.size() - dot - 1 > 3 || v.find_first_not_of("0123456789.") != std::string::npos ||
      v.find('.', dot + 1) != std::string::npos)
    return false;
  major = static_cast<unsigned>(std::stoul(v.substr(0, dot)));
  minor = static_cast<unsigned>(std::stoul(v.substr(dot + 1)));
  // The outputs are already written when the range check fails, as with "300.1", so a caller may
  // use them only after a true result.
  return major >= 1 && major <= 255 && minor <= 255;
}

constexpr const char* kDosVersionDefault = "6.22";

}  // namespace

Dos::Dos(Pc& thePc) : state_(std::make_unique<dos::DosState>()) {
  // DOS takes FILES= from 8 to 255.
  long files = thePc.SettingNumber("FILES", 20, 8, 255);
  // The table gets its full size here, and OpenHandle only looks for free slots in it, so FILES is
  // a hard limit.
  state_->handles.resize(static_cast<std::size_t>(files));
  std::string version = thePc.Setting("DOS_VERSION", "");
  unsigned major = 0, minor = 0;
  // The numbers are parsed only to reject a bad setting at start; DosVersion reads the setting
  // again when asked.
  if (!version.empty() && !ParseDosVersion(version, major, minor))
    BadSetting("DOS_VERSION", version, "not a DOS version",
               "major.minor, such as 6.22 or 3.30, each a number of 0 to 255 (major at least 1)");
  const std::string& workDir = thePc.Options().workDir;
  for (int i = 0; i < dos::kDriveCount; ++i) {
    dos::Drive& d = state_->drives[static_cast<std::size_t>(i)];
    char letter = static_cast<char>('A' + i);
    // Index 2 is C:, which is tied to the working directory and has no setting of its own.
    if (i == 2) {
      d.kind = dos::Drive::Kind::Folder;
      d.folder = workDir;
      continue;
    }
    std::string setting = thePc.Setting(std::string("DRIVE_") + letter, "");
    SetUpDrive(d, letter, setting, workDir, i == 3 ? "D" : "");
  }
}

Dos::~Dos() {
  // DOS closes what the program left open when it ends.
  // A save still open was cut off before its end: it keeps the old file.
  for (auto& h : state_->handles) {
    if (!h.used) continue;
    // The stamp needs both the open descriptor and the PC's clock, so it comes before the close
    // and is left out once no PC exists.
    if (h.stampPending && HasPc() && h.saveTarget.empty()) dos::StampHostFile(h.fd);
    // The half-written new file goes; the file named by saveTarget is never touched here.
    if (!h.saveTarget.empty()) host::Erase(h.saveFile);
    host::Close(h.fd);
    h = dos::Handle{};
  }
}

}  // namespace platform

namespace platform::dos {

namespace {

struct DosGlobals {
  uint8_t fileMode = 2;
  int dosError = 0;
  bool ioChecking = false;
  // The pending I/O error: SetIOError fills it, IOPending looks at it and IOResult empties it.
  int inOutRes = 0;
};
Global<DosGlobals> globals;

constexpr int64_t kMaxFigure = INT32_MAX;

// Turns the DOS numbering into an index: 3 gives 2, which is C:. The result is not range-checked
// (200 gives 199), so callers must check it, or let ReadyDrive do so, before indexing with it.
int DriveIndex(uint8_t drive) {
  // 0 = current, 1 = A, ...
  if (drive == 0) return State().currentDrive;
  return drive - 1;
}

}  // namespace

// These references are bound once, during static initialization, so globals has to stay defined
// above them.
uint8_t& FileMode = globals->fileMode;
int& DosError = globals->dosError;
bool& IOChecking = globals->ioChecking;

DosState& State() {
  return pc().dos->State();
}

void ChargeCall() {
  pc().clock.Advance(kBiosCallNs);
}

int IOResult() {
  int r = globals->inOutRes;
  globals->inOutRes = 0;
  return r;
}

// Code 0 returns early and does not clear an error already waiting; only a non-zero code replaces
// it. With checking on, the result is emptied before RunError, so the error is not left pending as
// well.
void SetIOError(int code) {
  if (code == 0) return;
  if (globals->ioChecking) {
    globals->inOutRes = 0;
    RunError(code);
  }
  globals->inOutRes = code;
}

bool IOPending() {
  // With checking on, an error left from before ends the program at the next operation.
  if (globals->inOutRes != 0 && globals->ioChecking) SetIOError(globals->inOutRes);
  return globals->inOutRes != 0;
}

// Counts one operation of this kind against every fault set for it, then takes the first one due.
// With k = 2 the countdown goes 2, 1 on the first call and 0 on the second, which returns the
// code. A fault is removed once it fires; if two fall due together, the second fires at the next
// operation of the kind.
int TakeFault(DosOp op) {
  auto& faults = State().faults;
  for (auto& f : faults)
    if (f.op == op) --f.countdown;
  auto it = std::find_if(faults.begin(), faults.end(),
                         [op](const Fault& f) { return f.op == op && f.countdown <= 0; });
  if (it == faults.end()) return 0;
  int code = it->code;
  faults.erase(it);
  if (code == kKilled) {
    // The program is gone at this step: its files stay as the host has them now, nothing
    // is closed, flushed or renamed after it.
    for (Handle& h : State().handles) {
      // Only the raw descriptor is given back, without a stamp or the removal of a save's new
      // file. Emptying the slots also keeps the destructor from doing that work later.
      if (h.used) host::Close(h.fd);
      h = Handle{};
    }
    throw Killed{};
  }
  return code;
}

// A k below 1 counts as 1, the next operation.
void FailNth(DosOp op, int k, int errorCode) {
  State().faults.push_back(Fault{op, std::max(k, 1), errorCode});
}

void ClearFaults() {
  State().faults.clear();
}

// Gives the drive, or null when the number is out of range, the letter has no drive or its folder
// cannot be reached. A failure leaves ready false, so the next call tries again; after a success
// the folder is not looked at again.
Drive* ReadyDrive(int drive) {
  if (drive < 0 || drive >= kDriveCount) return nullptr;
  Drive& d = State().drives[static_cast<std::size_t>(drive)];
  if (d.kind == Drive::Kind::None) return nullptr;
  if (!d.ready) {
    if (d.makeOnUse) host::MakeFolder(d.folder);
    if (!host::IsFolder(d.folder)) return nullptr;
    // The root is kept with links resolved.
    std::string canonical = host::RealPath(d.folder);
    if (canonical.empty()) return nullptr;
    d.root = canonical;
    d.ready = true;
  }
  return &d;
}

// Several host errors fold into one DOS number; an errno not listed gives the caller's fallback,
// which can thus suit the operation that failed.
int DosErrorOfErrno(int err, int fallback) {
  switch (err) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case EEXIST:
    case ENOTEMPTY:
      return kAccessDenied;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kInvalidHandle;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return kDiskFull;
    default:
      return fallback;
  }
}

// --- Handles ---------------------------------------------------------------------------

int OpenHandle(FileRec& f, int fd, int drive, bool canRead, bool canWrite) {
  DosState& s = State();
  for (std::size_t i = kFirstFileHandle; i < s.handles.size(); ++i) {
    Handle& h = s.handles[i];
    if (h.used) continue;
    h = Handle{true, fd, s.nextSerial++, drive, canRead, canWrite, false};
    f.handle = static_cast<int>(i);
    f.serial = h.serial;
    return 0;
  }
  host::Close(fd);
  return kTooManyOpenFiles;
}

// The record is reset even when HandleOf finds no handle for it, so a second call does no harm.
void ReleaseHandle(FileRec& f) {
  if (Handle* h = HandleOf(f)) {
    host::Close(h->fd);
    *h = Handle{};
  }
  f.handle = -1;
  f.serial = 0;
}

// --- Time stamps -----------------------------------------------------------------------

int32_t PackTime(const DateTime& t) {
  // 15 March 2024, 13:45:30 gives the date word 44 << 9 | 3 << 5 | 15 = 22639 and the time word 13
  // << 11 | 45 << 5 | 15 = 28079. An odd second is rounded down to the even one.
  uint32_t date =
      static_cast<uint32_t>(((t.year - 1980) & 0x7F) << 9 | (t.month & 0x0F) << 5 | (t.day & 0x1F));
  uint32_t time = static_cast<uint32_t>((t.hour & 0x1F) << 11 | (t.minute & 0x3F) << 5 |
                                        ((t.second / 2) & 0x1F));
  return static_cast<int32_t>(date << 16 | time);
}

DateTime UnpackTime(int32_t packed) {
  // Years from 2044 on set bit 31 and make the packed value negative; shifting it as unsigned
  // keeps the sign out of the year. The fields are not checked, so a stamp of 0 yields month 0 and
  // day 0.
  uint32_t p = static_cast<uint32_t>(packed);
  DateTime t;
  t.year = static_cast<int>((p >> 25) & 0x7F) + 1980;
  t.month = static_cast<int>((p >> 21) & 0x0F);
  t.day = static_cast<int>((p >> 16) & 0x1F);
  t.hour = static_cast<int>((p >> 11) & 0x1F);
  t.minute = static_cast<int>((p >> 5) & 0x3F);
  t.second = static_cast<int>((p & 0x1F) * 2);
  t.hundredths = 0;
  t.dayOfWeek = 0;
  return t;
}

// The year is limited before packing because PackTime keeps only seven bits of it: 1979 would wrap
// to 2107, and 2108 to 1980.
int32_t PackedHostTime(int64_t seconds) {
  DateTime t = HostLocalDateTime(seconds);
  // A packed stamp holds the years 1980 to 2107 only.
  if (t.year < 1980) t = DateTime{};
  if (t.year > 2107) t = DateTime{2107, 12, 31, 23, 59, 58, 0, 0};
  return PackTime(t);
}

namespace {
int64_t HostTimeOf(const DateTime& t) {
  return host::SecondsOfLocalTime({t.year, t.month, t.day, t.hour, t.minute, t.second});
}
}  // namespace

void StampHostFile(int fd) {
  host::SetModified(fd, HostTimeOf(DosNow()));
}

// On failure time keeps the caller's value, and only DosError tells of it.
void GetFTime(FileRec& f, int32_t& time) {
  ChargeCall();
  Handle* h = HandleOf(f);
  if (!h) {
    DosError = kInvalidHandle;
    return;
  }
  host::FileInfo st;
  if (!host::OpenInfo(h->fd, st)) {
    DosError = kInvalidHandle;
    return;
  }
  time = PackedHostTime(st.modified);
  DosError = 0;
}

void SetFTime(FileRec& f, int32_t time) {
  ChargeCall();
  Handle* h = HandleOf(f);
  if (!h) {
    DosError = kInvalidHandle;
    return;
  }
  if (!host::SetModified(h->fd, HostTimeOf(UnpackTime(time)))) {
    DosError = kAccessDenied;
    return;
  }
  // Drops the stamp still owed from earlier writes, which would otherwise replace the one just set
  // when the file is closed.
  h->stampPending = false;
  DosError = 0;
}

// --- Disk space ------------------------------------------------------------------------

bool DiskFigures(uint8_t drive, int64_t& size, int64_t& free) {
  ChargeCall();
  int d = DriveIndex(drive);
  // ReadyDrive also rejects an index out of range, so it must come before freeOverride is indexed
  // with d.
  Drive* dr = ReadyDrive(d);
  if (!dr) return false;
  int64_t unit = 0;
  if (!host::DiskSpace(dr->root, size, free, unit)) return false;
  const auto& over = State().freeOverride[static_cast<std::size_t>(d)];
  if (over) {
    free = std::max<int64_t>(*over, 0);
    // Keeps the size from falling below a test's free figure.
    size = std::max(size, free);
  }
  return true;
}

int32_t DiskFree(uint8_t drive) {
  int64_t size = 0, free = 0;
  if (!DiskFigures(drive, size, free)) return -1;
  // Larger figures stop at 2147483647: a drive with 3 GiB free reports that number instead of
  // turning negative.
  return static_cast<int32_t>(std::min<int64_t>(free, kMaxFigure));
}

int32_t DiskSize(uint8_t drive) {
  int64_t size = 0, free = 0;
  if (!DiskFigures(drive, size, free)) return -1;
  return static_cast<int32_t>(std::min<int64_t>(size, kMaxFigure));
}

int32_t DiskClusterSize(uint8_t drive) {
  ChargeCall();
  int d = DriveIndex(drive);
  Drive* dr = ReadyDrive(d);
  if (!dr) return -1;
  if (State().freeOverride[static_cast<std::size_t>(d)])
    return State().freeCluster[static_cast<std::size_t>(d)];
  int64_t size = 0, free = 0, unit = 0;
  if (!host::DiskSpace(dr->root, size, free, unit)) return -1;
  return static_cast<int32_t>(std::clamp<int64_t>(unit, 1, kMaxFigure));
}

void SetDiskFreeOverride(uint8_t drive, int64_t bytes, int32_t cluster) {
  int d = DriveIndex(drive);
  if (d < 0 || d >= kDriveCount) return;
  auto& over = State().freeOverride[static_cast<std::size_t>(d)];
  // The cluster is at least 1 because Room and GrowFile divide by it.
  State().freeCluster[static_cast<std::size_t>(d)] = std::max(cluster, 1);
  if (bytes < 0)
    over.reset();
  else
    over = bytes;
}

std::string FolderWriteProblem(const std::string& folder) {
  host::FileInfo st;
  if (!host::Info(folder, st)) return host::ErrorText(errno);
  if (!st.isFolder) return host::ErrorText(ENOTDIR);
  // Asked before the probe, since a privileged user could create the file in spite of the missing
  // permission.
  if (st.writeProtected) return host::ErrorText(EACCES);
  // The host has the last word (a disk mounted read-only, a folder of another user).
  const std::string probe = folder + "/.write-test~" + std::to_string(host::ProcessId());
  // Exclusive creation never opens or cuts a file already there, and the process number keeps two
  // running programs from using the same name.
  int fd = host::Open(probe, host::kOpenWrite | host::kOpenCreate | host::kOpenExclusive, 0600);
  if (fd < 0) return host::ErrorText(errno);
  host::Close(fd);
  host::Erase(probe);
  return {};
}

namespace {
// The room a file of the size takes on a test's disk: whole clusters.
int64_t Room(int64_t size, int64_t cluster) {
  // With clusters of 512 a file of 1000 bytes takes 1511 / 512 * 512 = 1024 bytes, and an empty
  // file takes none.
  return (std::max<int64_t>(size, 0) + cluster - 1) / cluster * cluster;
}
}  // namespace

// Returns how far a file may grow from size towards end, and takes the new clusters off the test's
// free figure; without such a figure end comes back unchanged. A result below end means the disk
// is full after that many bytes.
int64_t GrowFile(int drive, int64_t size, int64_t end) {
  if (end <= size || drive < 0 || drive >= kDriveCount) return end;
  auto& over = State().freeOverride[static_cast<std::size_t>(drive)];
  if (!over) return end;
  const int64_t cluster = State().freeCluster[static_cast<std::size_t>(drive)];
  // The slack of the file's last cluster costs nothing. With clusters of 512, size 100, end 2000
  // and 1024 bytes free, reach is 512 + 1024 = 1536, and the free figure drops by 1024 to 0.
  const int64_t reach =
      std::min(end, Room(size, cluster) + std::max<int64_t>(*over, 0) / cluster * cluster);
  if (reach > size) *over -= Room(reach, cluster) - Room(size, cluster);
  return std::max(reach, size);
}

// Books a change of size that has already happened, without a check for room. Cutting 1000 bytes
// to 100 with clusters of 512 gives back 1024 - 512 = 512 bytes; a change within one cluster gives
// nothing.
void ResizedFile(int drive, int64_t from, int64_t to) {
  if (drive < 0 || drive >= kDriveCount || from == to) return;
  auto& over = State().freeOverride[static_cast<std::size_t>(drive)];
  if (!over) return;
  const int64_t cluster = State().freeCluster[static_cast<std::size_t>(drive)];
  *over += Room(from, cluster) - Room(to, cluster);
}

// --- Date and time ---------------------------------------------------------------------

void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek) {
  ChargeCall();
  // One reading supplies all four fields, so they cannot straddle midnight.
  DateTime t = DosNow();
  year = static_cast<uint16_t>(t.year);
  month = static_cast<uint16_t>(t.month);
  day = static_cast<uint16_t>(t.day);
  dayOfWeek = static_cast<uint16_t>(t.dayOfWeek);
}

void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths) {
  ChargeCall();
  DateTime t = DosNow();
  hour = static_cast<uint16_t>(t.hour);
  minute = static_cast<uint16_t>(t.minute);
  second = static_cast<uint16_t>(t.second);
  hundredths = static_cast<uint16_t>(t.hundredths);
}

namespace {
// The clock moves first, so that RebaseTicks works from the new time; a PC without a BIOS object
// skips that step.
void MoveDosClock(const DateTime& t) {
  SetDosNow(FromDateTime(t));
  if (pc().bios) pc().bios->RebaseTicks();
}
}  // namespace

bool SetDate(uint16_t year, uint16_t month, uint16_t day) {
  ChargeCall();
  // The month is tested before DaysInMonth is called with it. A refused date has still cost the
  // time of the call.
  if (year < 1980 || year > 2099 || month < 1 || month > 12 || day < 1 ||
      day > DaysInMonth(month, year))
    return false;
  // Starts from the present moment, so the time of day carries on under the new date.
  DateTime t = DosNow();
  t.year = year;
  t.month = month;
  t.day = day;
  MoveDosClock(t);
  return true;
}

bool SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths) {
  ChargeCall();
  if (hour > 23 || minute > 59 || second > 59 || hundredths > 99) return false;
  DateTime t = DosNow();
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.hundredths = hundredths;
  MoveDosClock(t);
  return true;
}

// --- Version and command line ----------------------------------------------------------

uint16_t DosVersion() {
  ChargeCall();
  // The setting was checked when the PC was built.
  std::string v = pc().Setting("DOS_VERSION", "");
  unsigned major = 6, minor = 22;
  if (v.empty() || !ParseDosVersion(v, major, minor))
    ParseDosVersion(kDosVersionDefault, major, minor);
  // 6.22 gives 6 | 22 << 8 = 5638, or 1606h.
  return static_cast<uint16_t>(major | minor << 8);
}

int ParamCount() {
  return static_cast<int>(pc().Options().args.size());
}

// Words count from 1, so i = 1 reads args[0], and a number outside the list gives an empty string.
std::string ParamStr(int i) {
  const PcOptions& o = pc().Options();
  if (i == 0) {
    // DOS gives the program's full name; the program sits in the working directory.
    std::string p = o.programPath;
    // "GAME/PLAY.EXE" becomes "C:\GAME\PLAY.EXE" and "/PLAY.EXE" becomes "C:\PLAY.EXE"; a path
    // that already has a drive letter only gets its slashes turned.
    std::replace(p.begin(), p.end(), '/', '\\');
    if (p.size() >= 2 && p[1] == ':') return p;
    if (!p.empty() && p[0] == '\\') return "C:" + p;
    return "C:\\" + p;
  }
  if (i < 0 || static_cast<std::size_t>(i) > o.args.size()) return "";
  return o.args[static_cast<std::size_t>(i) - 1];
}

// Goes straight to the host: no handle, pending I/O error or clock charge is involved.
void WriteStandardOutput(std::string_view bytes) {
  host::WriteStandardOutput(bytes.data(), bytes.size());
}

}  // namespace platform::dos
