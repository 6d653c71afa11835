// DOS services of the PC: record and text files on the drive folders, drive letters
// and current directories, directory search, make and remove directory, erase and rename,
// file time stamps, date and time, disk free space, the DOS version and the command line.
//
// Errors work as in the run time with I/O checking off: a failing file operation sets the
// I/O result, and every later file operation does nothing until IOResult() has been read,
// which returns the number and clears it; only Close still gives the file's handle back,
// so that failed reads do not use the handles up. With IOChecking on, a failing operation
// (or one that finds an error left pending) ends the program with the run-time error line
// of its number instead.
//
// Names are DOS names: an optional drive letter, backslashes (forward slashes do as well),
// matched without regard to case against the host folder of the drive. A new file or
// directory gets its name in upper case and in the 8.3 form (a longer name part is cut, as
// DOS cuts it); an existing one keeps the name it has. A name that would leave its drive's
// folder (a step above the drive's root, a host path) is refused as path not found; a
// symbolic link inside a drive's folder is followed wherever it leads, as the host does.
//
// A file made anew (Rewrite) is a save that replaces the whole file: the new bytes go into
// a hidden file beside the old one, and Close flushes them to the disk and renames them
// over it, so that a kill or a power cut at any moment leaves the old file or the new one
// whole. A save in which a step failed (or was not done because an error was waiting)
// keeps the old file, and so does one never closed; a flush or rename that fails is the
// error of the Close. Files opened with Reset are written in place.
//
// Drives: C: is the PC's working directory. D: is the folder "D" of the working
// directory (made on first use) unless setting DRIVE_D names another folder or "none".
// Settings DRIVE_A, DRIVE_B and DRIVE_E .. DRIVE_Z map further letters (unset: no drive).
// A relative folder in a setting is taken from the working directory; a folder a setting
// names must exist (the PC is not built otherwise: SettingError), and only the default
// folder "D" is ever made. Setting FILES (8..255, default 20) sizes the handle table.
//
// Every DOS call costs kBiosCallNs of PC time.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/calendar.h"

namespace platform {

class Pc;
namespace dos {
struct DosState;
}

// The DOS of one PC: open handles, current drive and directories, search and fault
// settings. Its handles are closed when the PC ends, as DOS closes them at program end.
class Dos {
 public:
  explicit Dos(Pc& thePc);
  virtual ~Dos();
  dos::DosState& State() { return *state_; }

 private:
  std::unique_ptr<dos::DosState> state_;
};

}  // namespace platform

namespace platform::dos {

// Error numbers of DOS and of the run time.
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kInvalidHandle = 6;
inline constexpr int kInvalidDrive = 15;
inline constexpr int kCurrentDirectory = 16;  // the current directory cannot be removed
inline constexpr int kNotSameDevice = 17;
inline constexpr int kNoMoreFiles = 18;
inline constexpr int kReadPastEnd = 100;
inline constexpr int kDiskFull = 101;
inline constexpr int kFileNotAssigned = 102;
inline constexpr int kFileNotOpen = 103;
inline constexpr int kNotOpenForInput = 104;
inline constexpr int kNotOpenForOutput = 105;
inline constexpr int kInvalidNumericFormat = 106;

// Open mode that Reset of a record file uses: 0 read, 1 write, 2 read/write (start value 2).
extern uint8_t& FileMode;
// Result of the last directory search, time-stamp or attribute call (0 = done).
extern int& DosError;
// On: a failing file operation ends the program with a run-time error (start value off).
extern bool& IOChecking;

// The pending I/O error (0 none); reading it clears it.
int IOResult();

// For the life of the object I/O checking is off, so that a failing file operation comes
// back as a result instead of ending the program; the I/O state is clean at both ends.
struct QuietIO {
  bool saved = IOChecking;
  QuietIO() {
    IOChecking = false;
    IOResult();
  }
  ~QuietIO() {
    IOResult();
    IOChecking = saved;
  }
  QuietIO(const QuietIO&) = delete;
  QuietIO& operator=(const QuietIO&) = delete;
};

// Modes of a file variable.
inline constexpr uint16_t kFmClosed = 0xD7B0;
inline constexpr uint16_t kFmInput = 0xD7B1;
inline constexpr uint16_t kFmOutput = 0xD7B2;
inline constexpr uint16_t kFmInOut = 0xD7B3;

// What record and text files have in common. A file variable that was never assigned has
// mode 0; Assign makes it kFmClosed.
struct FileRec {
  std::string name;      // the DOS name as given to Assign
  std::string hostPath;  // the host file it was last opened as
  uint16_t mode = 0;
  int handle = -1;      // DOS handle while open
  uint32_t serial = 0;  // ties the handle to this opening
};

// A file of fixed-size records (sizes and positions counted in records).
struct File : FileRec {
  uint32_t recSize = 128;
};

// A text file of CR LF lines. Reading accepts a lone LF (or CR) as a line end, takes a last
// line without a line end as a line and stops at Ctrl-Z.
struct TextFile : FileRec {
  std::string buffer;  // bytes read ahead
  std::size_t pos = 0;
  bool hostEnd = false;
};

// Record files.
// Writes bytes to the program's standard output (DOS handle 1).
void WriteStandardOutput(std::string_view bytes);

void Assign(File& f, std::string_view name);
void Reset(File& f, uint32_t recSize = 128);    // existing file, in FileMode
void Rewrite(File& f, uint32_t recSize = 128);  // made anew (see above); read/write
// Without a result, fewer records than asked is error 100 (read) or 101 (write).
void BlockRead(File& f, void* buffer, uint32_t count, uint32_t* result = nullptr);
void BlockWrite(File& f, const void* buffer, uint32_t count, uint32_t* result = nullptr);
void Seek(File& f, int32_t record);
int32_t FilePos(File& f);
// Whole records only: the bytes of a last record cut short are no record, so a file of ten
// records and a piece has the size 10 and is at its end after the tenth (FilePos >= FileSize).
int32_t FileSize(File& f);
bool Eof(File& f);
void Truncate(File& f);  // cuts the file at the current position
void Close(File& f);

// Text files.
void Assign(TextFile& f, std::string_view name);
void Reset(TextFile& f);    // existing file, for reading
void Rewrite(TextFile& f);  // made anew (see above), for writing
void Append(TextFile& f);   // existing file, for writing at its end (before a Ctrl-Z)
void ReadLn(TextFile& f, std::string& line);
void ReadLn(TextFile& f);         // skips the rest of the line
void Read(TextFile& f, char& c);  // Ctrl-Z at the end of the file
void Write(TextFile& f, std::string_view text);
void WriteLn(TextFile& f, std::string_view text = {});  // the text and CR LF
bool Eof(TextFile& f);
bool Eoln(TextFile& f);
void Close(TextFile& f);

// Either kind, closed.
void Erase(FileRec& f);
void Rename(FileRec& f, std::string_view newName);

// File attributes.
inline constexpr uint8_t kReadOnly = 0x01;
inline constexpr uint8_t kHidden = 0x02;
inline constexpr uint8_t kSysFile = 0x04;
inline constexpr uint8_t kVolumeId = 0x08;
inline constexpr uint8_t kDirectory = 0x10;
inline constexpr uint8_t kArchive = 0x20;
inline constexpr uint8_t kAnyFile = 0x3F;

// Attributes of a closed, assigned file (read-only: no write permission on the host).
// Results in DosError.
void GetFAttr(FileRec& f, uint8_t& attr);
void SetFAttr(FileRec& f, uint8_t attr);

// Time stamp of an open file in DOS packed form (results in DosError). A file written
// through these services is stamped with the DOS clock when it is closed, unless SetFTime
// set its stamp after the last write.
void GetFTime(FileRec& f, int32_t& time);
void SetFTime(FileRec& f, int32_t time);
// DOS packed date and time: bits 31-25 year - 1980, 24-21 month, 20-16 day, 15-11 hour,
// 10-5 minute, 4-0 second / 2. Hundredths and day of week are not kept.
int32_t PackTime(const DateTime& t);
DateTime UnpackTime(int32_t packed);

// Names, drives and directories. Drives are numbered 0 = A, 1 = B, 2 = C, ... here; DiskFree,
// DiskSize and GetDir take 0 = current, 1 = A, ...
uint8_t GetCurrentDrive();
void SetCurrentDrive(uint8_t drive);  // a drive that does not exist leaves the current one
std::string GetDir(uint8_t drive);    // "C:\LOG"
void ChDir(std::string_view path);    // a drive letter in the path also selects that drive
void MkDir(std::string_view path);
void RmDir(std::string_view path);
// True when the name is an existing file (not a directory); leaves the I/O result alone.
bool FileExists(std::string_view name);
// The host path of a DOS name (for the platform's own modules): 0, or the DOS error that an
// open of the name would give for the path. A missing last part comes back in upper case.
int HostPathOf(std::string_view name, std::string& hostPath);

// Directory search. Files without hidden or system attribute always match; directories only
// when the attributes ask for them; kVolumeId alone asks for the volume label, which these
// drives do not have. Entries come sorted by name, "." and ".." first in a subdirectory;
// host names that do not fit the DOS 8.3 form are not seen.
struct SearchRec {
  std::string name;  // upper case
  uint8_t attr = 0;
  int32_t time = 0;  // packed
  int32_t size = 0;
  // Entries still to come.
  struct Entry {
    std::string name;
    uint8_t attr;
    int32_t time;
    int32_t size;
  };
  std::vector<Entry> rest;
  std::size_t next = 0;
};
// DosError: 0 found; 18 nothing (more) found; 2 a name without wildcards not found; 3 the
// directory does not exist.
void FindFirst(std::string_view pattern, uint8_t attr, SearchRec& s);
void FindNext(SearchRec& s);
// DOS wildcard match of one name against one pattern ("*.*", "LOG?????.LO5", ...), both
// taken without regard to case.
bool WildcardMatch(std::string_view pattern, std::string_view name);

// Disk space of a drive (0 = current, 1 = A, ...): the host's real figure for the drive's
// folder, at most 2^31 - 1; -1 when the drive does not exist.
int32_t DiskFree(uint8_t drive);
int32_t DiskSize(uint8_t drive);
// The same figures whole, in bytes, for a drive larger than 2 GiB: the size and the free
// room (a test's free figure as in DiskFree, the size at least that); false when the drive
// does not exist.
bool DiskFigures(uint8_t drive, int64_t& size, int64_t& free);
// The unit the disk gives files room in (a file takes whole clusters of it): the host's
// block size, or the cluster of a test's free figure; -1 when the drive does not exist.
int32_t DiskClusterSize(uint8_t drive);
// Why no new file can be made in a host folder, as the host says it ("Permission denied",
// "Read-only file system"); empty when one can. A folder without write permission counts as
// read-only whoever runs the program, as a write-protected file does. Needs no PC.
std::string FolderWriteProblem(const std::string& folder);
// The flushes of the whole-file saves made on this PC so far, and the host time they took:
// what keeping every saved file whole costs the host, for a benchmark's report.
struct SaveFlushFigures {
  int64_t count = 0;
  int64_t hostNs = 0;
};
SaveFlushFigures SaveFlushes();
// Tests: the drive has the given free bytes from now on, given to files in clusters of the
// size (1: byte by byte); files written through these services use them up in whole
// clusters (a write that does not fit fails with disk full), erased and cut files give
// theirs back. A negative figure goes back to the real one.
void SetDiskFreeOverride(uint8_t drive, int64_t bytes, int32_t cluster = 1);

// Date and time of the DOS clock (platform/pc/calendar.h). Setting moves the DOS clock's
// offset only, and the BIOS tick count follows; a value DOS would refuse is ignored (result
// false).
void GetDate(uint16_t& year, uint16_t& month, uint16_t& day, uint16_t& dayOfWeek);
void GetTime(uint16_t& hour, uint16_t& minute, uint16_t& second, uint16_t& hundredths);
bool SetDate(uint16_t year, uint16_t month, uint16_t day);
bool SetTime(uint16_t hour, uint16_t minute, uint16_t second, uint16_t hundredths);

// The DOS version as function 30h gives it: major in the low byte, minor in the high byte.
// Setting DOS_VERSION "major.minor" (default "6.22").
uint16_t DosVersion();

// Command line: ParamStr(0) is the program's file, 1..ParamCount its words.
int ParamCount();
std::string ParamStr(int i);

// Program start. Runs a program with the command tail and waits for it to end; DosError is
// 0 when it ran, 2 when there is no such program, 8 when the host could not start it.
// The DOS name (its base name and extension) picks the host program: setting
// PROGRAM_<NAME>_<EXT> (PC_PROGRAM_ED_EXE for "ED.EXE"), else the program of the system of
// the base name in lower case ("ed") from the running program's own folder. The tail's
// words are the arguments as they stand: no shell sees them. The program runs in the host
// folder of the current DOS directory; the terminal is handed over to it and the screen
// drawn again after; a program without a terminal runs headless with empty input. While
// it runs the waiting program ignores SIGINT and SIGQUIT, and its clock stands still
// unless it is paced to the wall clock.
void Exec(std::string_view program, std::string_view tail);
// Exit code of the last program Exec ran: its code in the low byte; the high byte 0 when
// it ended normally, 1 when a signal ended it.
uint16_t DosExitCode();

// Fault injection for tests: the k-th operation of the kind from now (k = 1: the next one)
// fails with the given DOS or run-time error number. Sync and Replace are the two steps of
// the close of a save that replaces a whole file: the flush of the new bytes to the disk,
// and their rename over the old file. With kKilled the program dies at that operation,
// as a kill -9 or a power cut would end it: nothing is done, closed, flushed or renamed
// from there on, every handle is gone, and the call throws Killed.
enum class DosOp { Open, Create, Read, Write, Close, Erase, Rename, MkDir, Sync, Replace };
inline constexpr int kKilled = -1;
struct Killed {};
void FailNth(DosOp op, int k, int errorCode);
void ClearFaults();

}  // namespace platform::dos
