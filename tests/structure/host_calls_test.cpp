// The calls to the host, read from the sources of the tree: only platform/host/ (and the
// backends, which drive the real terminal and window) may call the host's files, folders,
// time, serial lines, processes, signals and environment. The rest of the platform, the
// simulated plant and the system folders reach the host through platform/host/ alone. The
// programs' folder apps/, the tests, the benchmarks and the fuzz targets are exempt.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "tests/structure/source_folders.h"

namespace {

namespace fs = std::filesystem;

// The text of a source file with its comments and its string and character literals blanked
// out, line ends kept, so that a word in a comment or a message is no call.
std::string CodeOnly(const std::string& text) {
  std::string out = text;
  enum { Code, Line, Block, String, Char, Raw } state = Code;
  std::string rawEnd;  // )delimiter" of a raw string
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const char next = i + 1 < text.size() ? text[i + 1] : '\0';
    auto blank = [&](std::size_t at) {
      if (out[at] != '\n') out[at] = ' ';
    };
    switch (state) {
      case Code:
        if (c == '/' && next == '/') {
          state = Line;
          blank(i);
        } else if (c == '/' && next == '*') {
          state = Block;
          blank(i);
          blank(++i);
        } else if (c == 'R' && next == '"' &&
                   (i == 0 || !(std::isalnum(static_cast<unsigned char>(text[i - 1])) ||
                                text[i - 1] == '_'))) {
          const std::size_t open = text.find('(', i + 2);
          rawEnd = ")" + text.substr(i + 2, open - i - 2) + "\"";
          state = Raw;
          i = open;
        } else if (c == '"') {
          state = String;
        } else if (c == '\'' &&
                   !(i > 0 && std::isxdigit(static_cast<unsigned char>(text[i - 1])))) {
          state = Char;  // not a digit separator (1'000)
        }
        break;
      case Line:
        if (c == '\n')
          state = Code;
        else
          blank(i);
        break;
      case Block:
        if (c == '*' && next == '/') {
          blank(i);
          blank(++i);
          state = Code;
        } else {
          blank(i);
        }
        break;
      case String:
      case Char:
        if (c == '\\') {
          blank(i);
          blank(++i);
        } else if (c == (state == String ? '"' : '\'')) {
          state = Code;
        } else {
          blank(i);
        }
        break;
      case Raw:
        if (text.compare(i, rawEnd.size(), rawEnd) == 0) {
          i += rawEnd.size() - 1;
          state = Code;
        } else {
          blank(i);
        }
        break;
    }
  }
  return out;
}

// A call of the host's C library or of the standard library's host services, or a header that
// brings them.
const std::regex kHostCall(
    R"((^|[^\w.>])(::)?(open|openat|close|read|write|pread|pwrite|lseek|stat|lstat|fstat|)"
    R"(unlink|rename|mkdir|rmdir|chmod|fchmod|fchown|symlink|readlink|access|getenv|setenv|)"
    R"(unsetenv|getcwd|chdir|getpid|isatty|clock_gettime|nanosleep|usleep|sleep|time|)"
    R"(localtime_r|mktime|tcgetattr|tcsetattr|cfmakeraw|ioctl|posix_openpt|sigaction|signal|)"
    R"(raise|atexit|fork|execv|execvp|execl|execve|posix_spawn|waitpid|fdatasync|fsync|statvfs|)"
    R"(opendir|readdir|flock|ftruncate|futimens|fopen|poll|select|system|popen|kill|pipe|dup2|)"
    R"(mkstemp|mkdtemp|gettimeofday)\s*\()"
    R"(|std::(filesystem|getenv|this_thread|thread|chrono::(steady|system)_clock|[io]?fstream)\b)"
    R"(|\benviron\b)"
    R"(|#\s*include\s*<(unistd\.h|fcntl\.h|sys/[^>]+|termios\.h|dirent\.h|filesystem|csignal|)"
    R"(signal\.h|poll\.h|time\.h|ctime|thread|chrono|pty\.h|spawn\.h|fstream)>)");

// Every host call in the text, as "file:line: the line".
std::vector<std::string> HostCalls(const std::string& file, const std::string& text) {
  std::vector<std::string> found;
  const std::string code = CodeOnly(text);
  std::size_t start = 0;
  for (int line = 1; start <= code.size(); ++line) {
    std::size_t end = code.find('\n', start);
    if (end == std::string::npos) end = code.size();
    // Includes are kept as written: the header name is a string to the blanking.
    const std::string codeLine = code.substr(start, end - start);
    const std::string textLine = text.substr(start, end - start);
    static const std::regex kSystemInclude(R"(^\s*#\s*include\s*<)");
    const bool include = std::regex_search(textLine, kSystemInclude);
    if (std::regex_search(include ? textLine : codeLine, kHostCall))
      found.push_back(file + ":" + std::to_string(line) + ": " + textLine);
    start = end + 1;
  }
  return found;
}

bool Exempt(const std::string& path) {
  return path.rfind("platform/host/", 0) == 0 || path.rfind("platform/backend/", 0) == 0;
}

TEST(HostCalls, OnlyTheHostRoomAndTheBackendsCallTheHost) {
  const fs::path root = SOURCE_ROOT;
  std::vector<std::string> found;
  int files = 0;
  for (const char* top : structure::kSourceFolders) {
    ASSERT_TRUE(fs::exists(root / top)) << top;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      const std::string ext = entry.path().extension().string();
      const std::string path = fs::relative(entry.path(), root).generic_string();
      if ((ext != ".h" && ext != ".cpp") || Exempt(path)) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      const std::string text((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
      ++files;
      for (std::string& f : HostCalls(path, text)) found.push_back(std::move(f));
    }
  }
  ASSERT_GT(files, 100);  // the tree was found
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}

// The search itself, on lines made up for the purpose.
TEST(HostCalls, TheSearchFindsCallsAndNotWordsInCommentsOrTexts) {
  const std::string text =
      "#include <unistd.h>\n"
      "int fd = ::open(path, 0);\n"
      "// the file is open (read only)\n"
      "const char* t = \"cannot open (disk full)\";\n"
      "file.open(name); stream->write(p, n);\n"
      "std::filesystem::path p;\n"
      "/* rename(a, b) */ x = 1'000; y = 'a';\n"
      "auto s = R\"(stat(x))\"; int n = time (nullptr);\n"
      "if (v == 0) OpenFlags(access);\n"
      "const char* e = std::getenv(\"HOME\");\n"
      "std::system(command); KillTimer(t);\n";
  EXPECT_EQ(HostCalls("a.cpp", text),
            (std::vector<std::string>{"a.cpp:1: #include <unistd.h>",
                                      "a.cpp:2: int fd = ::open(path, 0);",
                                      "a.cpp:6: std::filesystem::path p;",
                                      "a.cpp:8: auto s = R\"(stat(x))\"; int n = time (nullptr);",
                                      "a.cpp:10: const char* e = std::getenv(\"HOME\");",
                                      "a.cpp:11: std::system(command); KillTimer(t);"}));
}

}  // namespace
