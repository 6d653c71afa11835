#include "tools/updater.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "help/pick_items.h"
#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/printer.h"
#include "services/startup_units.h"

namespace tools {

namespace {

namespace dos = platform::dos;
namespace kit = platform::kit;

struct UpdaterState {
  uint16_t updateCount = 0;
  bool failed = false;
  uint8_t* mouldPage = nullptr;  // taken from the heap once and never given back
};
platform::Global<UpdaterState> updater;

// The tool's lines; it exists in one language only.
constexpr const char* kVersionLine = "Updating to version 1.00";
constexpr const char* kNothingLine = "Nothing to update !!!! ";
constexpr const char* kMakingPrefix = "Making ";
constexpr const char* kEraseOldLine = "Erase old CTRLLOG files !  WAIT  ";
constexpr const char* kMakeCtrlLogLine = "Not enough CTRLLOG files ! Make CTRLLOG files ! WAIT";
constexpr const char* kErrorPrefix = "ERROR !!!! ";
constexpr const char* kCtrlLogDir = "CTRLLOG";
constexpr const char* kCtrlLogPattern = "CTRLLOG\\*.CTL";

struct DirectoryCheck {
  const char* name;
  const char* pattern;
};
constexpr DirectoryCheck kLogDirectory{"LOG", "LOG\\*.LO5"};
constexpr DirectoryCheck kRobotDirectory{"ROBOT", "ROBOT\\*.*"};

// An error line in CFh; the attribute stays for the rest of the run, as it always did.
void ErrorLine(const std::string& what) {
  kit::TextAttr = kErrorAttr;
  kit::WriteLn(kErrorPrefix + what);
  updater->failed = true;
}

std::string FormDataName(uint8_t n) {
  return "Formda" + std::to_string(n) + ".dat";
}

std::string CtrlLogName(const std::string& entry) {
  return std::string(kCtrlLogDir) + "\\" + entry;
}

// The number of a control-log file named as the collector names them (the number without
// leading zeros, then ".CTL"); 0 for any other name.
int32_t CtrlLogNumber(const std::string& entry) {
  const std::size_t dot = entry.find('.');
  if (dot == 0 || dot > 8 || entry.substr(dot) != ".CTL" || entry[0] == '0') return 0;
  int32_t n = 0;
  for (std::size_t i = 0; i < dot; ++i) {
    if (entry[i] < '0' || entry[i] > '9') return 0;
    n = n * 10 + (entry[i] - '0');
  }
  return n;
}

// Files of a directory search; directories among the entries are neither counted nor erased.
std::vector<dos::SearchRec::Entry> FindFiles(const char* pattern, int& result) {
  std::vector<dos::SearchRec::Entry> files;
  dos::SearchRec s;
  dos::FindFirst(pattern, dos::kAnyFile, s);
  result = dos::DosError;
  while (dos::DosError == 0) {
    if ((s.attr & dos::kDirectory) == 0) files.push_back({s.name, s.attr, s.time, s.size});
    dos::FindNext(s);
  }
  return files;
}

// Erases one control-log file; false (and the name kept for the error line) when it stays.
bool EraseCtrlLogFile(const std::string& entry, std::vector<std::string>& notErased) {
  dos::QuietIO quiet;
  dos::File f;
  dos::Assign(f, CtrlLogName(entry));
  dos::Erase(f);
  if (dos::IOResult() == 0) return true;
  notErased.push_back(CtrlLogName(entry));
  return false;
}

void ReportNotErased(const std::vector<std::string>& notErased) {
  for (const std::string& name : notErased) ErrorLine("Cannot erase " + name);
}

void WriteCounter(int x, int y, int value) {
  kit::GotoXY(x, y);
  kit::Write(platform::IntStr(value, 6));
}

void CheckDirectory(const DirectoryCheck& d) {
  int result;
  FindFiles(d.pattern, result);
  if (result != dos::kPathNotFound) return;
  kit::WriteLn(std::string("Make ") + d.name + " directory");
  {
    dos::QuietIO quiet;
    dos::MkDir(d.name);
    if (dos::IOResult() != 0) {
      // A file of that name, or no right to make it.
      ErrorLine(std::string("Cannot make ") + d.name + " directory");
      return;
    }
  }
  FindFiles(d.pattern, result);
  if (result == dos::kPathNotFound) ErrorLine(std::string("No ") + d.name + " directory");
}

}  // namespace

uint16_t& UpdateCount = updater->updateCount;
bool& UpdateFailed = updater->failed;

void UpdaterMain() {
  // The start-up modules, in link order.
  help::StartupResetInit();
  platform::pc().printer->Open();  // LPT1 in raw mode
  services::CommonDeclInit();
  services::VectorSlotsInit();

  UpdateCount = 0;
  UpdateFailed = false;
  kit::WriteLn(kVersionLine);
  CheckAllFormDataFiles();
  EraseOldCtrlLogFiles();
  CheckCtrlLogFiles();
  CheckLogDirectory();
  CheckRobotDirectory();
  if (UpdateCount == 0) kit::WriteLn(kNothingLine);
  kit::WriteLn();
  platform::Halt(UpdateFailed ? 1 : 0);
}

void CheckAllFormDataFiles() {
  if (!updater->mouldPage)
    updater->mouldPage = static_cast<uint8_t*>(platform::GetMem(kFormDataFileSize));
  if (!updater->mouldPage) {
    ErrorLine("Not enough memory to check the mould files");
    return;
  }
  for (uint8_t n = 0; n <= 19; ++n) CheckFormDataFile(n, kFormDataFileSize);
}

void CheckFormDataFile(uint8_t n, uint32_t size) {
  dos::IOResult();
  std::string name = FormDataName(n);
  dos::SearchRec s;
  dos::FindFirst(name, dos::kAnyFile, s);
  bool found = dos::DosError == 0;
  if (found && static_cast<uint32_t>(s.size) >= size) return;  // a longer file stays as it is
  if (found && (s.attr & dos::kDirectory) != 0) {
    ErrorLine("Cannot make " + name);
    return;
  }
  // Missing, or short: a short file keeps its own bytes and is completed with zeros, so the
  // moulds it holds keep their set values.
  std::memset(updater->mouldPage, 0, size);
  {
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, name);
    if (found) {
      dos::Reset(f, 1);
      dos::Seek(f, s.size);
    } else {
      dos::Rewrite(f, 1);
    }
    if (dos::IOResult() != 0) {
      ErrorLine((found ? "Cannot open " : "Cannot create ") + name);
      return;
    }
    uint32_t missing = size - static_cast<uint32_t>(found ? s.size : 0);
    dos::BlockWrite(f, updater->mouldPage, missing);
    int written = dos::IOResult();
    dos::Close(f);
    if (written != 0 || dos::IOResult() != 0) {
      ErrorLine("Cannot write " + name);
      return;
    }
  }
  kit::WriteLn(kMakingPrefix + name);
  ++UpdateCount;
}

void EraseOldCtrlLogFiles() {
  int result;
  std::vector<dos::SearchRec::Entry> files = FindFiles(kCtrlLogPattern, result);
  if (files.empty()) return;
  // Only the first file found tells the record size of the set.
  if (static_cast<uint32_t>(files.front().size) == kCtrlLogFileSize) return;
  kit::Write(kEraseOldLine);
  int x = kit::WhereX(), y = kit::WhereY();
  std::vector<std::string> notErased;
  for (std::size_t i = 0; i < files.size(); ++i) {
    WriteCounter(x, y, static_cast<int>(i + 1));
    EraseCtrlLogFile(files[i].name, notErased);
  }
  kit::WriteLn();
  ReportNotErased(notErased);
  ++UpdateCount;
}

void CheckCtrlLogFiles() {
  int result;
  std::vector<dos::SearchRec::Entry> files = FindFiles(kCtrlLogPattern, result);
  if (result == dos::kPathNotFound) {
    kit::WriteLn("Make CTRLLOG directory");
    {
      dos::QuietIO quiet;
      dos::MkDir(kCtrlLogDir);
      if (dos::IOResult() != 0) {
        ErrorLine("Cannot make CTRLLOG directory");
        return;
      }
    }
    files = FindFiles(kCtrlLogPattern, result);
    if (result == dos::kPathNotFound) {
      ErrorLine("No CTRLLOG directory");
      return;
    }
  }
  if (files.size() == kCtrlLogFileCount) return;

  // The logs the collector recorded stay: the whole files among the hundred numbers that end
  // at the highest whole one (1 to 100 while that is lower) are kept, the numbers of that
  // window that are missing are made empty, and every other entry is erased, so that exactly
  // one hundred remain and the collector numbers on from the last.
  // The number of a whole file named as the collector names them, 0 for any other entry.
  auto wholeNumber = [](const dos::SearchRec::Entry& e) {
    return static_cast<uint32_t>(e.size) == kCtrlLogFileSize ? CtrlLogNumber(e.name) : 0;
  };
  int32_t highest = 0;
  for (const dos::SearchRec::Entry& e : files) highest = std::max(highest, wholeNumber(e));
  const int32_t last = std::max<int32_t>(highest, kCtrlLogFileCount);
  const int32_t first = last - kCtrlLogFileCount + 1;
  std::vector<bool> kept(kCtrlLogFileCount, false);
  std::vector<std::string> others;
  for (const dos::SearchRec::Entry& e : files) {
    const int32_t n = wholeNumber(e);
    if (n >= first && n <= last && !kept[static_cast<std::size_t>(n - first)])
      kept[static_cast<std::size_t>(n - first)] = true;
    else
      others.push_back(e.name);
  }

  kit::Write(kMakeCtrlLogLine);
  int x = kit::WhereX(), y = kit::WhereY();
  std::vector<std::string> notErased;
  for (std::size_t i = 0; i < others.size(); ++i) {
    WriteCounter(x, y, static_cast<int>(others.size() - i));
    EraseCtrlLogFile(others[i], notErased);
  }
  std::vector<uint8_t> zeros(kCtrlLogFileSize, 0);
  std::string failedName;
  for (int32_t n = first; n <= last; ++n) {
    if (kept[static_cast<std::size_t>(n - first)]) continue;
    WriteCounter(x, y, n);
    std::string name = CtrlLogName(std::to_string(n) + ".CTL");
    dos::QuietIO quiet;
    dos::File f;
    dos::Assign(f, name);
    dos::Rewrite(f, kCtrlLogFileSize);
    bool made = dos::IOResult() == 0;
    if (made) {
      dos::BlockWrite(f, zeros.data(), 1);
      made = dos::IOResult() == 0;
      dos::Close(f);
      made = dos::IOResult() == 0 && made;
    }
    if (!made) {
      // A full disk or a locked folder fails every file after this one as well.
      failedName = name;
      break;
    }
  }
  kit::GotoXY(x, y);
  kit::WriteLn();
  ReportNotErased(notErased);
  if (!failedName.empty()) ErrorLine("Cannot write " + failedName);
  ++UpdateCount;
}

void CheckLogDirectory() {
  CheckDirectory(kLogDirectory);
}

void CheckRobotDirectory() {
  CheckDirectory(kRobotDirectory);
}

}  // namespace tools
