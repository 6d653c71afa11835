// The host's files and folders, as the layers above see them: descriptors, paths, what the
// host says of a file, folder lists, free space and locks. Every call is a thin one: it
// answers as the host does, a false or -1 leaving errno set, so that the DOS layer above
// turns the host's reasons into its own error codes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace platform::host {

// What the host says of a file or folder.
struct FileInfo {
  bool isFile = false;
  bool isFolder = false;
  bool isLink = false;          // only from LinkInfo
  bool writeProtected = false;  // no write permission for anyone
  uint32_t mode = 0;            // the permission bits
  uint32_t owner = 0, group = 0;
  int64_t size = 0;
  uint64_t device = 0, inode = 0;  // the file's identity on the host
  int64_t modified = 0;            // seconds since 1970
};
// The file or folder the path leads to (through links); false with errno when none.
bool Info(const std::string& path, FileInfo& info);
// The entry itself, a link as a link.
bool LinkInfo(const std::string& path, FileInfo& info);
bool OpenInfo(int fd, FileInfo& info);
// The size of an open file; 0 when the host does not say.
int64_t OpenSize(int fd);

// How a file is opened. The access is one of the first three; the rest are added to it.
enum OpenFlag : unsigned {
  kOpenRead = 0,
  kOpenWrite = 1,
  kOpenReadWrite = 2,
  kOpenCreate = 4,        // made when it is not there
  kOpenTruncate = 8,      // cut to length 0
  kOpenExclusive = 16,    // with kOpenCreate: only a file that is not there yet
  kOpenNoFollow = 32,     // a link there is not followed
  kOpenFolder = 64,       // a folder, for its lock
  kOpenNoDelay = 128,     // reads and writes never wait (a serial line)
  kOpenNoTerminal = 256,  // a terminal opened does not become the program's own
  kOpenAppend = 512,      // every write goes to the end
};
// A descriptor, closed when a program is started from this one; -1 with errno.
int Open(const std::string& path, unsigned flags, uint32_t mode = 0666);
void Close(int fd);
// Reads as much as there is from the place on, up to want bytes; -1 with errno.
int64_t ReadAt(int fd, void* p, int64_t want, int64_t at);
// Writes at the place; the bytes written, err the host's reason when it stopped short.
int64_t WriteAt(int fd, const void* p, int64_t want, int64_t at, int& err);
// Reads and writes at the descriptor's own position: one read (-1 with errno, 0 at the end),
// and a write of all of it as far as the host takes it (err as for WriteAt).
int64_t ReadOn(int fd, void* p, int64_t want);
int64_t WriteOn(int fd, const void* p, int64_t want, int& err);
void SeekToEnd(int fd);
bool Truncate(int fd, int64_t size);
// The written bytes onto the disk.
bool Sync(int fd);
// The time of last change, seconds since 1970 (local time as the host counts it).
bool SetModified(int fd, int64_t seconds);
// Gives the open file the permissions (and, for the super-user, the owner) of the one it
// stands for; where the host refuses, the file keeps its own.
void TakeOverOwnership(int fd, const FileInfo& of);
bool SetMode(const std::string& path, uint32_t mode);

bool Erase(const std::string& path);
bool Rename(const std::string& from, const std::string& to);
bool MakeLink(const std::string& target, const std::string& link);
bool MakeFolder(const std::string& path);
bool RemoveFolder(const std::string& path);  // an empty one
bool IsFolder(const std::string& path);
// The path with every link and "." or ".." worked out; "" when it leads nowhere.
std::string RealPath(const std::string& path);
// The path as it stands in the folder: a relative one below it, both joined and "." and
// ".." worked out on the text alone.
std::string InFolder(const std::string& folder, const std::string& path);
// The folder part of a path ("" for a bare name).
std::string FolderOf(const std::string& path);
// The names in a folder, without "." and ".."; false with errno when it cannot be read.
bool ListFolder(const std::string& path, std::vector<std::string>& names);
// The size and free room of the disk the path lies on, and its allocation unit.
bool DiskSpace(const std::string& path, int64_t& size, int64_t& free, int64_t& unit);
// The host's sentence for an errno value.
std::string ErrorText(int err);
// Why a host folder cannot take files, as the host says it ("No such file or directory",
// "Not a directory"); empty when it can.
std::string FolderProblem(const std::string& folder);

// Takes the exclusive lock of the open descriptor without waiting. False when another open
// of the same file or folder holds it; `holder` is then "process <pid>" of the program that
// took it, or "" when the host does not say. True also where the host keeps no such locks
// (a file system without them): the program runs unguarded, as it always could.
bool LockExclusive(int fd, std::string& holder);

}  // namespace platform::host
