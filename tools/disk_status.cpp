/*
 * Collects drive and log figures through DOS calls and shows them in a window until a key is
 * pressed. DiskStatusLines does the gathering and returns finished text lines, which
 * ShowDiskStatus prints; building them also sets HardDiskFileCount, so a call has an effect beyond
 * its result. The file searches report their end through the shared dos::DosError, which is why
 * each loop tests it straight after FindFirst or FindNext. The paths are relative, so the counts
 * belong to the current directory.
 */
#include "tools/disk_status.h"

#include <algorithm>

#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/kit/windows.h"
#include "platform/pascal/format.h"
#include "services/message_boxes.h"
#include "services/variant.h"
#include "tools/service_main.h"
#include "tools/updater.h"

namespace tools {

namespace dos = platform::dos;
namespace kit = platform::kit;
using platform::IntStr;
using services::VariantText;

namespace {
const VariantText kHeader = {" Disk status ", " Estado de discos "};
const VariantText kSize = {"  size ", "  tamano "};
const VariantText kFree = {"  free ", "  libre "};
const VariantText kUsed = {"  used ", "  usado "};
const VariantText kFiles = {"Files in the working folder : ", "Ficheros en la carpeta     : "};
const VariantText kDayFiles = {"Day files (LOG)             : ", "Ficheros dia (LOG)         : "};
const VariantText kBytes = {" bytes", " bytes"};
const VariantText kFirstLast = {"First day, last day         : ", "Primer dia, ultimo dia     : "};
const VariantText kNone = {"none", "ninguno"};
const VariantText kControlLogs = {"Control-log files (CTRLLOG) : ",
                                  "Ficheros ctrl log (CTRLLOG) : "};
// The numbers here are plain text, not taken from kCtrlLogFileCount and kCtrlLogFileSize: a change
// to those constants needs a change here too.
const VariantText kComplete = {"  100 of 21672 bytes: yes", "  100 de 21672 bytes: si"};
const VariantText kIncomplete = {"  100 of 21672 bytes: no", "  100 de 21672 bytes: no"};
const VariantText kAnyKey = {"Press any key", "Pulse una tecla"};

constexpr uint8_t kAttr = 0x1F, kHeaderAttr = 0x1E;
constexpr uint8_t kDriveA = 1, kDriveB = 2, kDriveC = 3, kDriveD = 4;

// The drive's line; empty when the drive does not exist. The figures are whole: today's
// disks are far beyond the 2 GiB the DOS calls can give.
std::string DriveLine(uint8_t drive) {
  int64_t size = 0, free = 0;
  if (!dos::DiskFigures(drive, size, free)) return "";
  // Whole per cent, rounded down: size 1000 and free 250 give 750 * 100 / 1000 = 75. The
  // multiplication comes first because 750 / 1000 in whole numbers would be 0. A size of 0 skips
  // the division.
  int64_t used = size > 0 ? (size - free) * 100 / size : 0;
  return std::string(1, char('A' + drive - 1)) + ":" + std::string(kSize()) + IntStr(size, 11) +
         std::string(kFree()) + IntStr(free, 11) + std::string(kUsed()) + IntStr(used, 3) + " %";
}

// The files below a folder ("" the current one), every level down.
uint32_t CountFiles(const std::string& folder) {
  uint32_t count = 0;
  // Subfolders are noted here and entered after the loop, because the recursive call runs searches
  // of its own and these change the DosError this loop depends on.
  std::vector<std::string> folders;
  dos::SearchRec s;
  dos::FindFirst(folder + "*.*", dos::kAnyFile, s);
  while (dos::DosError == 0) {
    if (s.attr & dos::kDirectory) {
      // Following "." or ".." would lead back to this folder or its parent, and the recursion
      // would not end.
      if (s.name != "." && s.name != "..") folders.push_back(folder + s.name + "\\");
    } else if (!(s.attr & dos::kVolumeId)) {
      ++count;
    }
    dos::FindNext(s);
  }
  for (const std::string& f : folders) count += CountFiles(f);
  return count;
}

std::string DayText(const std::string& name) {
  // "yyyymmdd.LO5" shown as dd/mm-yyyy.
  if (name.size() < 8) return name;
  return name.substr(6, 2) + "/" + name.substr(4, 2) + "-" + name.substr(0, 4);
}
}  // namespace

void DiskStatusInit() {}

std::vector<std::string> DiskStatusLines() {
  std::vector<std::string> lines;
  for (uint8_t drive : {kDriveA, kDriveB, kDriveC, kDriveD}) {
    std::string line = DriveLine(drive);
    if (!line.empty()) lines.push_back(line);
  }
  lines.push_back("");
  uint32_t files = CountFiles("");
  // The shared count has 16 bits, so it stops at 65535; the cast alone would turn 70000 files into
  // 4464. The line below still shows the full number.
  HardDiskFileCount = uint16_t(std::min<uint32_t>(files, 0xFFFF));
  lines.push_back(std::string(kFiles()) + IntStr(files));

  std::vector<std::string> days;
  int64_t total = 0;
  dos::SearchRec s;
  dos::FindFirst("LOG\\*.LO5", dos::kArchive | dos::kReadOnly, s);
  while (dos::DosError == 0) {
    days.push_back(s.name);
    total += s.size;
    dos::FindNext(s);
  }
  // The names begin with yyyymmdd, so sorting them as text puts the days in date order and front
  // and back are the first and last day. A single file appears as both.
  std::sort(days.begin(), days.end());
  lines.push_back(std::string(kDayFiles()) + IntStr(int64_t(days.size())) + ", " + IntStr(total) +
                  std::string(kBytes()));
  lines.push_back(
      std::string(kFirstLast()) +
      (days.empty() ? std::string(kNone()) : DayText(days.front()) + ", " + DayText(days.back())));

  int controlLogs = 0;
  // Stays true when there are no files at all, so the result needs the count test below as well.
  // One file of another size makes it false for good.
  bool sizesRight = true;
  dos::FindFirst("CTRLLOG\\*.CTL", dos::kArchive | dos::kReadOnly, s);
  while (dos::DosError == 0) {
    ++controlLogs;
    sizesRight = sizesRight && s.size == int32_t(kCtrlLogFileSize);
    dos::FindNext(s);
  }
  const bool complete = controlLogs == kCtrlLogFileCount && sizesRight;
  lines.push_back(std::string(kControlLogs()) + IntStr(controlLogs) +
                  std::string(complete ? kComplete() : kIncomplete()));
  return lines;
}

void ShowDiskStatus() {
  kit::WindowPtr w =
      kit::MakeWindow(1, 1, 80, 24, true, true, true, kAttr, kAttr, kHeaderAttr, kHeader());
  if (!w || !kit::DisplayWindow(w)) services::FatalOutOfMemory();
  kit::WriteLn();
  for (const std::string& line : DiskStatusLines()) kit::WriteLn(" " + line);
  kit::WriteLn();
  kit::Write(" " + std::string(kAnyKey()));
  kit::ReadKeyWord();
  kit::EraseTopWindow();
  kit::DisposeWindow(w);
}

}  // namespace tools
