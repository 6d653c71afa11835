/*
 * Wraps POSIX file calls, and std::filesystem for path work, so that callers see plain integers,
 * strings and FileInfo. Info, LinkInfo and OpenInfo differ only in which stat call they make and
 * share Fill. ReadAt and WriteAt carry their own place and leave the descriptor's position alone,
 * while ReadOn and WriteOn move it. Nothing is remembered between calls; where a reason is left in
 * errno, the caller must read it before the next host call.
 */
#include "platform/host/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace platform::host {

namespace {

// The write test takes the owner, group and other bits together: 0444 & 0222 is 0, so protected,
// while 0644 & 0222 leaves 0200.
void Fill(const struct stat& st, FileInfo& info) {
  info.isFile = S_ISREG(st.st_mode);
  info.isFolder = S_ISDIR(st.st_mode);
  info.isLink = S_ISLNK(st.st_mode);
  info.writeProtected = (st.st_mode & 0222) == 0;
  info.mode = static_cast<uint32_t>(st.st_mode & 07777);
  info.owner = st.st_uid;
  info.group = st.st_gid;
  info.size = static_cast<int64_t>(st.st_size);
  info.device = static_cast<uint64_t>(st.st_dev);
  info.inode = static_cast<uint64_t>(st.st_ino);
  info.modified = static_cast<int64_t>(st.st_mtim.tv_sec);
}

// The process that holds an flock on the file: the host's table of locks names it by the
// file's device and inode ("1: FLOCK  ADVISORY  WRITE 1234 08:01:5678 0 EOF"; a line with
// "->" is a program waiting for the lock).
std::string FlockHolder(int fd) {
  struct stat st {};
  if (fstat(fd, &st) != 0) return "";
  std::FILE* locks = std::fopen("/proc/locks", "r");
  if (!locks) return "";
  std::string holder;
  char line[256];
  while (holder.empty() && std::fgets(line, sizeof line, locks)) {
    char kind[16], mode[16], access[16];
    long pid = 0;
    unsigned major = 0, minor = 0;
    unsigned long inode = 0;
    // Device numbers are read in hex, the inode in decimal. On a waiting line "->" lands in kind
    // and the words shift by one, so %ld meets the access word, the count stops at 3 and the line
    // is skipped.
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major,
                    &minor, &inode) != 7)
      continue;
    // With a parenthesis after them, major and minor are the macros of sys/sysmacros.h; without
    // one they are the locals read from the line.
    if (std::string(kind) == "FLOCK" && major == major(st.st_dev) && minor == minor(st.st_dev) &&
        inode == st.st_ino)
      holder = "process " + std::to_string(pid);
  }
  std::fclose(locks);
  return holder;
}

}  // namespace

bool Info(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  Fill(st, info);
  return true;
}

bool LinkInfo(const std::string& path, FileInfo& info) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return false;
  Fill(st, info);
  return true;
}

bool OpenInfo(int fd, FileInfo& info) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  Fill(st, info);
  return true;
}

int64_t OpenSize(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
}

int Open(const std::string& path, unsigned flags, uint32_t mode) {
  static constexpr int kAccess[] = {O_RDONLY, O_WRONLY, O_RDWR, O_RDWR};
  // The low two bits pick the access and the rest are tested singly: flags 6 gives 6 & 3 = 2,
  // O_RDWR, and 6 & 4 adds O_CREAT. The value 3 has an entry too, so the index stays inside the
  // table.
  int f = kAccess[flags & 3] | O_CLOEXEC;
  if (flags & kOpenCreate) f |= O_CREAT;
  if (flags & kOpenTruncate) f |= O_TRUNC;
  if (flags & kOpenExclusive) f |= O_EXCL;
  if (flags & kOpenNoFollow) f |= O_NOFOLLOW;
  if (flags & kOpenFolder) f |= O_DIRECTORY;
  if (flags & kOpenNoDelay) f |= O_NONBLOCK;
  if (flags & kOpenNoTerminal) f |= O_NOCTTY;
  if (flags & kOpenAppend) f |= O_APPEND;
  return ::open(path.c_str(), f, static_cast<mode_t>(mode));
}

void Close(int fd) {
  // Takes the -1 of a failed Open without a host call, which would overwrite errno.
  if (fd >= 0) ::close(fd);
}

// Repeats pread until want is met or the file ends: 512 bytes wanted at 1000 in a 1200-byte file
// give 200, then 0, so the answer is 200. An error gives -1 even when earlier rounds had read
// something.
int64_t ReadAt(int fd, void* p, int64_t want, int64_t at) {
  char* bytes = static_cast<char*>(p);
  int64_t done = 0;
  while (done < want) {
    ssize_t n = ::pread(fd, bytes + done, static_cast<std::size_t>(want - done),
                        static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Unlike ReadAt, an error keeps the count of bytes already written and puts the reason in err. A
// short count with err 0 means that the host took nothing more without naming an error.
int64_t WriteAt(int fd, const void* p, int64_t want, int64_t at, int& err) {
  const char* bytes = static_cast<const char*>(p);
  int64_t done = 0;
  err = 0;
  while (done < want) {
    ssize_t n = ::pwrite(fd, bytes + done, static_cast<std::size_t>(want - done),
                         static_cast<off_t>(at + done));
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      break;
    }
    if (n == 0) break;
    done += n;
  }
  return done;
}

// Only an interrupted read is repeated; a short one is returned as it is, so the caller isn't held
// up waiting for the full amount.
int64_t ReadOn(int fd, void* p, int64_t want) {
  ssize_t n;
  do {
    n = ::read(fd, p, static_cast<std::size_t>(want));
  } while (n < 0 && errno == EINTR);
  return n;
}

int64_t WriteOn(int fd, const void* p, int64_t want, int& err) {
  const char* bytes = static_cast<const char*>(p);
  int64_t done = 0;
  err = 0;
  while (done < want) {
    ssize_t n = ::write(fd, bytes + done, static_cast<std::size_t>(want - done));
    if (n < 0 && errno == EINTR) continue;
    // On a descriptor opened with kOpenNoDelay a full buffer ends the loop here with EAGAIN in
    // err, and done tells the caller where to go on.
    if (n <= 0) {
      err = n < 0 ? errno : 0;
      break;
    }
    done += n;
  }
  return done;
}

void SeekToEnd(int fd) {
  ::lseek(fd, 0, SEEK_END);
}

bool Truncate(int fd, int64_t size) {
  return ::ftruncate(fd, static_cast<off_t>(size)) == 0;
}

bool Sync(int fd) {
  return ::fdatasync(fd) == 0;
}

bool SetModified(int fd, int64_t seconds) {
  timespec times[2];
  // UTIME_OMIT leaves the time of last access as it was; only the second entry, the time of
  // change, is set.
  times[0].tv_nsec = UTIME_OMIT;
  times[0].tv_sec = 0;
  times[1].tv_sec = static_cast<time_t>(seconds);
  times[1].tv_nsec = 0;
  return ::futimens(fd, times) == 0;
}

void TakeOverOwnership(int fd, const FileInfo& of) {
  // A refused fchmod skips the fchown as well, and the owner is tried only with effective user 0.
  if (::fchmod(fd, static_cast<mode_t>(of.mode)) != 0 ||
      (::geteuid() == 0 && ::fchown(fd, of.owner, of.group) != 0)) {
    // The host's own permissions for a new file, then.
  }
}

bool SetMode(const std::string& path, uint32_t mode) {
  return ::chmod(path.c_str(), static_cast<mode_t>(mode)) == 0;
}

bool Erase(const std::string& path) {
  return ::unlink(path.c_str()) == 0;
}

bool Rename(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool MakeLink(const std::string& target, const std::string& link) {
  return ::symlink(target.c_str(), link.c_str()) == 0;
}

bool MakeFolder(const std::string& path) {
  return ::mkdir(path.c_str(), 0777) == 0;
}

bool RemoveFolder(const std::string& path) {
  return ::rmdir(path.c_str()) == 0;
}

bool IsFolder(const std::string& path) {
  std::error_code ec;
  return std::filesystem::is_directory(path, ec);
}

std::string RealPath(const std::string& path) {
  std::error_code ec;
  std::filesystem::path real = std::filesystem::canonical(path, ec);
  return ec ? std::string() : real.string();
}

// An absolute path ignores the folder. "../c" in "/a/b" becomes "/a/c" even if b is a link
// elsewhere, because the disk is not consulted; RealPath does follow links.
std::string InFolder(const std::string& folder, const std::string& path) {
  std::filesystem::path p(path);
  if (p.is_relative()) p = std::filesystem::path(folder) / p;
  return p.lexically_normal().string();
}

std::string FolderOf(const std::string& path) {
  return std::filesystem::path(path).parent_path().string();
}

bool ListFolder(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  DIR* d = ::opendir(path.c_str());
  if (!d) return false;
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n != "." && n != "..") names.push_back(n);
  }
  ::closedir(d);
  return true;
}

bool DiskSpace(const std::string& path, int64_t& size, int64_t& free, int64_t& unit) {
  struct statvfs vs {};
  if (::statvfs(path.c_str(), &vs) != 0) return false;
  unit = static_cast<int64_t>(vs.f_frsize);
  size = static_cast<int64_t>(vs.f_blocks) * unit;
  // f_bavail counts the blocks open to ordinary users, leaving out those reserved for the
  // super-user.
  free = static_cast<int64_t>(vs.f_bavail) * unit;
  return true;
}

std::string ErrorText(int err) {
  return std::strerror(err);
}

std::string FolderProblem(const std::string& folder) {
  FileInfo info;
  // Info must be the last host call before errno is read, or the reason would be lost.
  if (!Info(folder, info)) return ErrorText(errno);
  if (!info.isFolder) return ErrorText(ENOTDIR);
  return {};
}

bool LockExclusive(int fd, std::string& holder) {
  holder.clear();
  // An flock belongs to the open file description, so a second Open of the same file conflicts
  // even within this process. Only EWOULDBLOCK means that somebody holds it; the holder is looked
  // up afterwards and may be gone by then, which leaves the name empty.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    holder = FlockHolder(fd);
    return false;
  }
  return true;
}

}  // namespace platform::host
