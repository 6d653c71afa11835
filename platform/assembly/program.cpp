#include "platform/assembly/program.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/dos/dos.h"
#include "platform/host/exit_list.h"
#include "platform/host/files.h"
#include "platform/host/process.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {

using host::Environment;

// The name the program was started by, without its folder ("trovald_es").
std::string ProgramName(const char* argv0) {
  std::string_view name = argv0 ? argv0 : "";
  const std::size_t slash = name.rfind('/');
  if (slash != std::string_view::npos) name.remove_prefix(slash + 1);
  return std::string(name);
}

// The text in lines of at most 79 characters, broken at blanks.
std::string Wrapped(const std::string& text) {
  std::string out, line;
  std::size_t at = 0;
  while (at < text.size()) {
    std::size_t end = text.find(' ', at);
    if (end == std::string::npos) end = text.size();
    const std::string word = text.substr(at, end - at);
    if (!line.empty() && line.size() + 1 + word.size() > 79) {
      out += line + "\n";
      line.clear();
    }
    line += (line.empty() ? "" : " ") + word;
    at = end + 1;
  }
  return out + line + "\n";
}

void PrintHelp(const std::string& name, const ProgramInfo& info) {
  std::printf("%s\n", Wrapped(name + " - " + info.about + ".").c_str());
  if (*info.words)
    std::printf("Usage: %s [word]\n%s\n", name.c_str(), info.words);
  else
    std::printf("Usage: %s\nIt takes no command-line word.\n", name.c_str());
  std::printf("\n%s\n", Wrapped("It runs in its working folder, the current directory. The layer "
                                "that stands in for the PC takes its settings from environment "
                                "variables PC_... (README.md, \"Settings\"). README.md, \"" +
                                std::string(info.readme) + "\", says more.")
                            .c_str());
  std::printf(
      "  --help     this text\n"
      "  --version  the program's name and the commit it was built from\n");
}

// The words of the host on the command line, looked at before anything else: true when one
// was there and answered, with the exit code.
bool AnswerHostWords(int argc, char** argv, const ProgramInfo& info, int& code) {
  const std::string name = ProgramName(argc > 0 ? argv[0] : nullptr);
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.rfind("--", 0) != 0) continue;
    if (word == "--help") {
      PrintHelp(name, info);
      code = 0;
    } else if (word == "--version") {
      std::printf("%s: built from commit %s\n", name.c_str(), kBuildCommit);
      code = 0;
    } else {
      std::fprintf(stderr, "%s: %s: not a word it takes (%s --help says which it takes)\n",
                   info.dosName, argv[i], name.c_str());
      code = 255;
    }
    std::fflush(stdout);
    return true;
  }
  return false;
}

// The settings of the layer and of the programs, by their names without PC_; besides them
// the drive forms DRIVE_A to DRIVE_Z (not C, always the working folder) and the program forms
// PROGRAM_<DOS name with _ for the dot> (PROGRAM_ED_EXE).
constexpr std::string_view kSettingNames[] = {
    "DISPLAY",        "PACED",         "START",          "HEAP",        "DOS_VERSION",
    "BIOS_SIGNATURE", "FILES",         "PRINTER",        "COM1",        "COM2",
    "COM1_LINK",      "COM2_LINK",     "USER_FILE_KEY",  "PLANT",       "SAMPLE_DATA",
    "KEYS",           "KEYS_END_CODE", "KEY_IDLE_LIMIT", "SCREEN_DUMP", "SCREEN_ATTR_DUMP",
    "GRAPH_ADAPTER",  "GRAPH_DUMP",    "GRAPH_WINDOW"};

bool IsSettingName(std::string_view name) {
  if (std::find(std::begin(kSettingNames), std::end(kSettingNames), name) !=
      std::end(kSettingNames))
    return true;
  if (name.size() == 7 && name.rfind("DRIVE_", 0) == 0)
    return name[6] >= 'A' && name[6] <= 'Z' && name[6] != 'C';
  constexpr std::string_view kProgram = "PROGRAM_";
  if (name.rfind(kProgram, 0) == 0 && name.size() > kProgram.size())
    return std::none_of(name.begin(), name.end(), [](char c) {
      return c == '.' || std::islower(static_cast<unsigned char>(c));
    });
  return false;
}

// Edits from one name to the other, case aside.
std::size_t Distance(std::string_view a, std::string_view b) {
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      const bool same = std::toupper(static_cast<unsigned char>(a[i - 1])) ==
                        std::toupper(static_cast<unsigned char>(b[j - 1]));
      const std::size_t next = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (same ? 0 : 1)});
      diagonal = row[j];
      row[j] = next;
    }
  }
  return row[b.size()];
}

std::string NearestSettingName(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (IsSettingName(upper)) return upper;
  std::vector<std::string> candidates(std::begin(kSettingNames), std::end(kSettingNames));
  for (char letter = 'A'; letter <= 'Z'; ++letter)
    if (letter != 'C') candidates.push_back(std::string("DRIVE_") + letter);
  candidates.emplace_back("PROGRAM_ED_EXE");
  std::string nearest;
  std::size_t best = SIZE_MAX;
  for (const std::string& c : candidates) {
    const std::size_t d = Distance(name, c);
    if (d < best) {
      best = d;
      nearest = c;
    }
  }
  return nearest;
}

// A PC_ name in the environment that is no setting would be ignored without a word: a
// misspelt setting whose default then runs. It is a setting error instead.
void CheckSettingNames() {
  for (const std::string& e : host::EnvironmentEntries()) {
    const std::string_view entry = e;
    if (entry.rfind("PC_", 0) != 0) continue;
    const std::size_t equals = entry.find('=');
    const std::string_view name = entry.substr(3, equals - 3);
    if (IsSettingName(name)) continue;
    const std::string value(equals == std::string_view::npos ? "" : entry.substr(equals + 1));
    throw SettingError("PC_" + std::string(name) + "=\"" + value +
                       "\": no such setting; the nearest is PC_" + NearestSettingName(name));
  }
}

// The lock of the working folder: an flock on the folder itself, so that nothing is made in
// it; close-on-exec, so that a program the collector starts does not hold it. -1 where the
// folder cannot be opened or the host keeps no such locks there.
int LockWorkFolder(const std::string& folder) {
  const int fd = host::Open(folder, host::kOpenRead | host::kOpenFolder);
  if (fd < 0) return -1;
  std::string holder;
  if (host::LockExclusive(fd, holder)) return fd;
  host::Close(fd);
  throw std::runtime_error("a collector runs in the working folder " + folder + " already" +
                           (holder.empty() ? "" : " (" + holder + ")"));
}

// Where the screen goes: the terminal, or nowhere (keys from the key script). Settings that
// do not fit the terminal the program was started in are SettingErrors.
DisplayKind ChooseDisplay(const ProgramInfo& info) {
  const bool ttys = host::IsTerminal(0) && host::IsTerminal(1);
  std::string d = Environment("PC_DISPLAY");
  if (!d.empty() && d != "terminal" && d != "headless" && d != "window")
    BadSetting("DISPLAY", d, "not a display it knows", "terminal, headless or window");
  if (!info.textScreen || d == "headless") return DisplayKind::Headless;
  if (d == "window") return DisplayKind::Window;
  if (d.empty() && !ttys) {
    std::fprintf(stderr,
                 "%s: standard %s is not a terminal, so it runs headless: keys come from "
                 "PC_KEYS, the last screen goes to screen.txt (PC_DISPLAY=headless: no line)\n",
                 info.dosName, host::IsTerminal(0) ? "output" : "input");
    return DisplayKind::Headless;
  }
  if (!ttys)
    BadSetting("DISPLAY", d,
               std::string("standard ") + (host::IsTerminal(0) ? "output" : "input") +
                   " is not a terminal",
               "terminal only where standard input and output are a terminal, or headless");
  std::string term = Environment("TERM");
  if (term.empty() || term == "dumb")
    throw SettingError(std::string(term.empty() ? "TERM is not set" : "TERM=dumb") +
                       ": the screen needs a terminal that handles cursor addressing and "
                       "colour; set TERM to its name (linux, xterm-256color, screen, "
                       "tmux-256color) or run with PC_DISPLAY=headless");
  return DisplayKind::Terminal;
}

}  // namespace

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)()) {
  int answered = 0;
  if (AnswerHostWords(argc, argv, info, answered)) return answered;
  PcOptions options;
  options.readEnvironment = true;
  options.programRun = true;
  options.programPath = info.dosName;
  for (int i = 1; i < argc; ++i) options.args.emplace_back(argv[i]);
  options.errorsToStdout = !info.textScreen;
  options.codePage = info.codePage;
  if (!info.textScreen) options.settings["SCREEN_DUMP"] = "";

  // A setting the PC cannot be built from (a key script it cannot read, a serial device
  // that is not there, a date that does not exist) is reported plainly, before the
  // program starts, instead of being ignored or ending the program with an abort.
  // The folder's lock goes only after the PC, which may still be closing files there.
  struct FolderLock {
    int fd = -1;
    ~FolderLock() { host::Close(fd); }
  } folderLock;
  std::unique_ptr<Pc> built;
  try {
    CheckSettingNames();
    options.display = ChooseDisplay(info);
    std::string paced = Environment("PC_PACED");
    if (!paced.empty() && paced != "0" && paced != "1")
      BadSetting("PACED", paced, "neither 0 nor 1", "1 (paced to wall time) or 0");
    options.paced = paced.empty() ? options.display != DisplayKind::Headless : paced == "1";
    // A second collector in the folder goes before it has touched a device or a file.
    if (info.locksWorkFolder) {
      const std::string folder = host::CurrentFolder();
      if (!folder.empty()) folderLock.fd = LockWorkFolder(folder);
    }
    built = std::make_unique<Pc>(options);
    for (const ProgramSetting& s : info.settings) built->SettingNumber(s.name, 0, s.min, s.max);
    for (const ProgramChoice& c : info.choices) {
      const std::string v = built->Setting(c.name, c.words.front());
      if (std::find(c.words.begin(), c.words.end(), v) != c.words.end()) continue;
      std::string accepted;
      for (std::string_view w : c.words)
        accepted += (accepted.empty() ? "" : ", ") + std::string(w);
      BadSetting(c.name, v, c.problem, accepted);
    }
    if (info.writesWorkFolder) {
      const std::string& folder = built->Options().workDir;
      const std::string problem = dos::FolderWriteProblem(folder);
      if (!problem.empty())
        throw std::runtime_error("the working folder " + folder + " cannot be written: " + problem);
    }
  } catch (const std::exception& e) {
    built.reset();
    std::fprintf(stderr, "%s: %s\n", info.dosName, e.what());
    return 255;
  }
  Pc& thePc = *built;
  InstallPc(&thePc);
  host::CatchEndingSignals();
  // A signal from outside ends the program as a Halt would, from the main loop.
  SyncListener signalCheck = thePc.clock.AddSyncListener([] {
    if (int sig = host::TakeEndingSignal()) Halt(128 + sig);
  });

  int code = 0;
  try {
    try {
      mainBlock();
      Halt(0);
    } catch (const ProgramHalt& h) {
      code = h.code;
    }
  } catch (...) {
    thePc.backend->Shutdown(255);
    host::RunExitSteps();
    InstallPc(nullptr);
    throw;
  }
  thePc.backend->Shutdown(code);
  // Whatever else was set up for the run is undone in the list's order.
  host::RunExitSteps();
  InstallPc(nullptr);
  return code;
}

}  // namespace platform
