#include "platform/pc/host_lock.h"

#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cerrno>
#include <cstdio>

namespace platform {

namespace {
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
    if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%lu", kind, mode, access, &pid, &major,
                    &minor, &inode) != 7)
      continue;
    if (std::string(kind) == "FLOCK" && major == major(st.st_dev) && minor == minor(st.st_dev) &&
        inode == st.st_ino)
      holder = "process " + std::to_string(pid);
  }
  std::fclose(locks);
  return holder;
}
}  // namespace

bool LockExclusive(int fd, std::string& holder) {
  holder.clear();
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;
    holder = FlockHolder(fd);
    return false;
  }
  return true;
}

}  // namespace platform
