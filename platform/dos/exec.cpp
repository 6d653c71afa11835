// Program start: a DOS program name mapped to a host program, started with the words of
// the command tail, waited for, its exit code kept. The program that started it stood still
// meanwhile, as on DOS, while the PC's clock ran on: its clock moves on by the child's run
// time.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/host/process.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"

namespace platform::dos {

namespace {

constexpr int kNotEnoughMemory = 8;

// "C:\TOOLS\ED.EXE" -> "ED.EXE".
std::string BaseName(std::string_view program) {
  std::size_t cut = program.find_last_of("\\/:");
  return std::string(cut == std::string_view::npos ? program : program.substr(cut + 1));
}

// The host program for a DOS name, or "" when there is none.
std::string HostProgram(std::string_view program) {
  std::string base = BaseName(program);
  if (base.empty()) return "";
  const std::string name = UpperName(base);
  std::string settingName = name;
  std::replace(settingName.begin(), settingName.end(), '.', '_');
  std::string set = pc().Setting("PROGRAM_" + settingName, "");
  if (!set.empty()) return host::IsRunnable(set) ? set : "";

  std::string stem = name;
  stem.resize(std::min(stem.size(), stem.find('.')));
  std::transform(stem.begin(), stem.end(), stem.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  if (stem.empty()) return "";
  const std::string self = host::OwnProgramFolder();
  if (self.empty()) return "";
  const std::string candidate = self + "/" + stem;
  return host::IsRunnable(candidate) ? candidate : "";
}

std::vector<std::string> Words(std::string_view tail) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (i < tail.size()) {
    while (i < tail.size() && (tail[i] == ' ' || tail[i] == '\t')) ++i;
    std::size_t start = i;
    while (i < tail.size() && tail[i] != ' ' && tail[i] != '\t') ++i;
    if (i > start) words.emplace_back(tail.substr(start, i - start));
  }
  return words;
}

}  // namespace

void Exec(std::string_view program, std::string_view tail) {
  ChargeCall();
  DosState& s = State();
  const std::string hostProgram = HostProgram(program);
  if (hostProgram.empty()) {
    DosError = kFileNotFound;
    return;
  }
  // The folder of the current DOS directory; "" (stay where the program is) when it went.
  std::string folder;
  if (HostPathOf(GetDir(0), folder) != 0) folder.clear();

  host::ProgramStart start;
  start.path = hostProgram;
  start.words = Words(tail);
  start.folder = folder;

  KeySource* terminal = pc().keyboard ? pc().keyboard->Source() : nullptr;
  bool handedOver = terminal && terminal->HandOverTerminal();
  if (!handedOver) {
    start.inputFromNothing = true;
    // A program of the system started from a headless one runs headless too.
    start.set.emplace_back("PC_DISPLAY", "headless");
  }
  // The started program gets none of its parent's script keys and writes no screen dump
  // over its parent's (a window as the display hands over with a script of its own).
  start.unset.emplace_back("PC_KEYS");
  start.set.emplace_back("PC_SCREEN_DUMP", "");

  const int64_t startedAt = pc().clock.HostNow();
  int status = 0;
  const bool ran = host::StartAndWait(start, status);
  const int64_t runTime = pc().clock.HostNow() - startedAt;
  if (terminal) terminal->TakeBackTerminal();
  ForgetReadAhead();  // the program may have written any file
  pc().clock.MoveOn(runTime);

  if (!ran) {
    DosError = kNotEnoughMemory;
    return;
  }
  DosError = 0;
  s.exitCode = static_cast<uint16_t>(status);
}

uint16_t DosExitCode() {
  return State().exitCode;
}

}  // namespace platform::dos
