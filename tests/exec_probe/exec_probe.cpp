// A program for the program-start tests: writes the folder it runs in and each of its
// arguments, one a line, to the file that EXECPROBE_OUT names, and ends with the exit code
// that EXECPROBE_EXIT gives (0 without it). With EXECPROBE_RUN_MS it first takes that many
// milliseconds, a program that runs a measurable time; with EXECPROBE_LOCK it also writes
// whether its folder's lock is free and how many open descriptors of that folder it holds.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {
// Descriptors of this program that are open on the folder.
int FolderDescriptors(const char* folder) {
  int n = 0;
  DIR* fds = opendir("/proc/self/fd");
  if (!fds) return -1;
  while (dirent* e = readdir(fds)) {
    char link[300], target[PATH_MAX];
    std::snprintf(link, sizeof link, "/proc/self/fd/%s", e->d_name);
    const ssize_t len = readlink(link, target, sizeof target - 1);
    if (len <= 0) continue;
    target[len] = 0;
    if (std::strcmp(target, folder) == 0) ++n;
  }
  closedir(fds);
  return n;
}
}  // namespace

int main(int argc, char** argv) {
  if (const char* ms = std::getenv("EXECPROBE_RUN_MS")) {
    const long n = std::atol(ms);
    timespec t{n / 1000, n % 1000 * 1000000};
    nanosleep(&t, nullptr);
  }
  const char* out = std::getenv("EXECPROBE_OUT");
  if (out) {
    std::FILE* f = std::fopen(out, "w");
    if (!f) return 120;
    char folder[4096];
    std::fprintf(f, "%s\n", getcwd(folder, sizeof folder) ? folder : "?");
    for (int i = 1; i < argc; ++i) std::fprintf(f, "%s\n", argv[i]);
    // Standard input: what the program would read from it.
    int c = std::getchar();
    std::fprintf(f, "input %s\n", c == EOF ? "empty" : "some");
    if (std::getenv("EXECPROBE_LOCK")) {
      const int fd = open(".", O_RDONLY | O_DIRECTORY);
      const bool free = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
      std::fprintf(f, "folder lock %s\n", free ? "free" : "held");
      if (fd >= 0) close(fd);
      std::fprintf(f, "folder descriptors %d\n", FolderDescriptors(folder));
    }
    std::fclose(f);
  }
  const char* code = std::getenv("EXECPROBE_EXIT");
  return code ? std::atoi(code) : 0;
}
