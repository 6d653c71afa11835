#include "tools/log_backup.h"

#include <string>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/module_state.h"
#include "services/message_boxes.h"
#include "services/variant.h"
#include "tools/service_support.h"

namespace tools {

namespace dos = platform::dos;
using services::VariantText;

namespace {
const VariantText kAskDrive = {"Backup to drive (Enter: A):", "Copia a la unidad (Enter: A):"};
const VariantText kNoDrive = {"Drive not available: ", "Unidad no disponible: "};
const VariantText kNoFolder = {"LOG folder cannot be made on ", "No se puede crear LOG en "};
const VariantText kCopied = {" day files copied to ", " ficheros dia copiados a "};
const VariantText kAlready = {" were there already", " ya estaban"};
const VariantText kFull = {"The drive is full: the backup stopped",
                           "La unidad esta llena: la copia se paro"};
const VariantText kCopyFailed = {"A file could not be copied: ", "No se pudo copiar: "};
const VariantText kPress = {"  Press ESC", "  Pulse ESC"};

constexpr uint32_t kCopyBlock = 4096;

struct DayFile {
  std::string name;
  int32_t size;
  int32_t time;
};

std::vector<DayFile> DayFilesOf(const std::string& folder) {
  std::vector<DayFile> files;
  dos::SearchRec s;
  // The loop ends as soon as DosError is not zero, so a folder with no day files gives an empty
  // list and no error.
  dos::FindFirst(folder + "\\*.LO5", dos::kArchive | dos::kReadOnly, s);
  while (dos::DosError == 0) {
    files.push_back({s.name, s.size, s.time});
    dos::FindNext(s);
  }
  return files;
}

struct BackupState {
  int skipped = 0;
  std::string failedName;
};
platform::Global<BackupState> backup;

// Copies one file whole; the copy takes the time stamp of the original. False when a step
// failed: the copy is a save of the whole file, so the drive then keeps what it held.
bool CopyFile(const std::string& from, const std::string& to, int32_t time) {
  dos::QuietIO quiet;
  dos::File in, out;
  dos::Assign(in, from);
  dos::FileMode = 0;
  dos::Reset(in, 1);
  dos::FileMode = 2;
  if (dos::IOResult() != 0) return false;
  dos::Assign(out, to);
  dos::Rewrite(out, 1);
  bool ok = dos::IOResult() == 0;
  std::vector<uint8_t> buffer(kCopyBlock);
  while (ok) {
    uint32_t got = 0, put = 0;
    dos::BlockRead(in, buffer.data(), kCopyBlock, &got);
    // The end, or a read that failed and got nothing: its error is left waiting, so that
    // the close below drops the copy and the result says it failed.
    if (got == 0) break;
    dos::BlockWrite(out, buffer.data(), got, &put);
    if (dos::IOResult() != 0 || put != got) ok = false;
  }
  if (ok) {
    dos::SetFTime(out, time);
    ok = dos::DosError == 0;
  }
  dos::Close(out);
  ok = dos::IOResult() == 0 && ok;
  dos::Close(in);
  dos::IOResult();
  return ok;
}
}  // namespace

void LogBackupInit() {
  backup.get() = BackupState{};
}

int BackupDayFiles(uint8_t drive, bool& full) {
  full = false;
  backup->skipped = 0;
  backup->failedName.clear();
  if (dos::DiskSize(drive) < 0) return -1;
  const std::string target = std::string(1, char('A' + drive - 1)) + ":\\LOG";
  {
    dos::QuietIO quiet;
    dos::SearchRec s;
    dos::FindFirst(target, dos::kDirectory, s);
    if (dos::DosError != 0 || !(s.attr & dos::kDirectory)) {
      dos::MkDir(target);
      if (dos::IOResult() != 0) return -1;
    }
  }
  const std::vector<DayFile> there = DayFilesOf(target);
  int copied = 0;
  for (const DayFile& file : DayFilesOf("LOG")) {
    bool same = false;
    for (const DayFile& t : there) same = same || (t.name == file.name && t.size == file.size);
    if (same) {
      ++backup->skipped;
      continue;
    }
    // The copy is written whole beside an older one of that name, which gives its room back
    // only once the copy has taken its place: the drive needs room for the whole file.
    if (int64_t(dos::DiskFree(drive)) < file.size) {
      full = true;
      break;
    }
    if (!CopyFile("LOG\\" + file.name, target + "\\" + file.name, file.time)) {
      backup->failedName = file.name;
      break;
    }
    ++copied;
  }
  return copied;
}

void BackupLogData() {
  std::string answer = AskLine(kAskDrive(), 1);
  char letter = answer.empty() ? 'A' : char(std::toupper(static_cast<unsigned char>(answer[0])));
  const std::string drive = std::string(1, letter) + ":";
  if (letter < 'A' || letter > 'Z') {
    services::ShowErrorBox(std::string(kNoDrive()) + drive + std::string(kPress()));
    return;
  }
  bool full = false;
  int copied = BackupDayFiles(uint8_t(letter - 'A' + 1), full);
  if (copied < 0) {
    // -1 stands for two causes, so the drive is asked for its size again to choose the message.
    const bool exists = dos::DiskSize(uint8_t(letter - 'A' + 1)) >= 0;
    services::ShowErrorBox(std::string(exists ? kNoFolder() : kNoDrive()) + drive +
                           std::string(kPress()));
    return;
  }
  std::vector<std::string> lines = {std::to_string(copied) + std::string(kCopied()) + drive +
                                    "\\LOG"};
  if (backup->skipped > 0)
    lines.push_back(std::to_string(backup->skipped) + std::string(kAlready()));
  if (full) lines.push_back(std::string(kFull()));
  if (!backup->failedName.empty()) lines.push_back(std::string(kCopyFailed()) + backup->failedName);
  ShowNotice(lines);
}

}  // namespace tools
