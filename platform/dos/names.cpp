// DOS names on the host folders of the drives: drive letters, current directories, matching
// without regard to case, and the wall that keeps every name inside its drive's folder: a
// name is taken apart into its parts, and ".." goes up among them, never above the drive's
// root. A symbolic link that the plant put into a drive's folder (a "LOG" on a larger disk)
// is followed wherever it leads, as the host follows it.
#include <algorithm>
#include <cerrno>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/host/files.h"

namespace platform::dos {

namespace {

// Only ASCII letters change; other bytes, those of UTF-8 among them, pass through untouched
// whatever the locale.
char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperChar(a[i]) != UpperChar(b[i])) return false;
  return true;
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// Characters DOS does not allow in a name part.
bool ValidPart(std::string_view part) {
  if (part.empty()) return false;
  // Resolve acts on "." and ".." before it asks here, so what this turns away there is a longer
  // run such as "...".
  if (std::all_of(part.begin(), part.end(), [](char c) { return c == '.'; })) return false;
  for (char c : part) {
    auto u = static_cast<unsigned char>(c);
    if (u < 0x20) return false;
    if (std::string_view("\"*+,:;<=>?[]|").find(c) != std::string_view::npos) return false;
  }
  return true;
}

// The host entry of a folder that a DOS name part means: the exact name when it exists,
// else the first (by name) that matches without regard to case; "" when none does.
std::string FindEntry(const std::string& folder, const std::string& part) {
  host::FileInfo st;
  if (host::LinkInfo(folder + "/" + part, st)) return part;
  std::string best;
  std::vector<std::string> names;
  host::ListFolder(folder, names);
  for (const std::string& n : names)
    if (SameName(n, part) && (best.empty() || n < best)) best = n;
  return best;
}

// A name part as DOS keeps it: the name cut to 8 characters, the extension to 3.
std::string DosForm(std::string_view part) {
  // "longfilename.text.bak" becomes "longfile.tex": the name stops at 8, the extension at its own
  // dot or at 3, whichever comes first. Without a dot, npos loses to 8 in the min.
  std::size_t dot = part.find('.');
  std::string out(part.substr(0, std::min<std::size_t>(dot, 8)));
  if (dot != std::string_view::npos) {
    std::string_view ext = part.substr(dot + 1);
    ext = ext.substr(0, std::min<std::size_t>(ext.find('.'), 3));
    out += ".";
    out += ext;
  }
  return out;
}

}  // namespace

std::string UpperName(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = UpperChar(c);
  return r;
}

// True only for a name that DOS could hold unchanged. "A.B.C", "NAME." and names with a blank
// fail, which is how the directory search passes over such host files.
bool FitsDosName(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string_view base = name.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1);
  if (base.empty() || base.size() > 8 || ext.size() > 3) return false;
  if (ext.find('.') != std::string_view::npos) return false;
  if (dot != std::string_view::npos && ext.empty()) return false;
  if (!ValidPart(base) || (!ext.empty() && !ValidPart(ext))) return false;
  return name.find(' ') == std::string_view::npos;
}

// "C:\A\B.TXT" gives "C:\A\" and "B.TXT"; "C:*.*" gives "C:" and "*.*". The separator stays with
// dir, so "C:\" still means the root and not the drive's current directory. Both results are views
// into name and live no longer than its text.
void SplitLastPart(std::string_view name, std::string_view& dir, std::string_view& last) {
  std::size_t cut = 0;
  if (name.size() >= 2 && name[1] == ':') cut = 2;
  for (std::size_t i = cut; i < name.size(); ++i)
    if (IsSeparator(name[i])) cut = i + 1;
  dir = name.substr(0, cut);
  last = name.substr(cut);
}

Resolved Resolve(std::string_view name) {
  Resolved r;
  DosState& s = State();
  std::string_view rest = name;
  r.drive = s.currentDrive;
  if (rest.size() >= 2 && rest[1] == ':') {
    char c = UpperChar(rest[0]);
    if (c < 'A' || c > 'Z') {
      r.error = kPathNotFound;
      return r;
    }
    r.drive = c - 'A';
    rest.remove_prefix(2);
  } else if (!rest.empty() && rest[0] == '/') {
    // A host path, not a DOS name.
    r.error = kPathNotFound;
    return r;
  }
  Drive* d = ReadyDrive(r.drive);
  if (!d) {
    r.error = kInvalidDrive;
    return r;
  }
  std::vector<std::string> parts;
  if (rest.empty() || !IsSeparator(rest[0])) parts = d->current;
  std::size_t i = 0;
  while (i < rest.size()) {
    std::size_t j = i;
    while (j < rest.size() && !IsSeparator(rest[j])) ++j;
    std::string_view part = rest.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      if (parts.empty()) {
        r.error = kPathNotFound;  // would leave the drive's folder
        return r;
      }
      parts.pop_back();
      continue;
    }
    if (!ValidPart(part)) {
      r.error = kPathNotFound;
      return r;
    }
    parts.emplace_back(part);
  }

  std::string cur = d->root;
  r.exists = true;
  r.isDir = true;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    bool last = k + 1 == parts.size();
    std::string found = FindEntry(cur, parts[k]);
    std::string shortForm = DosForm(parts[k]);
    if (found.empty() && shortForm != parts[k]) found = FindEntry(cur, shortForm);
    if (found.empty()) {
      if (!last) {
        r.error = kPathNotFound;
        return r;
      }
      parts[k] = UpperName(shortForm);
      cur += "/" + parts[k];
      r.exists = false;
      r.isDir = false;
      break;
    }
    cur += "/" + found;
    parts[k] = found;
    host::FileInfo st;
    bool isDir = host::Info(cur, st) && st.isFolder;
    if (!last && !isDir) {
      r.error = kPathNotFound;
      return r;
    }
    r.isDir = isDir;
  }
  r.hostPath = cur;
  r.lastName = parts.empty() ? "" : parts.back();
  r.parts = std::move(parts);
  return r;
}

// Success does not mean that the file exists. On failure hostPath is left as it was.
int HostPathOf(std::string_view name, std::string& hostPath) {
  if (name.empty()) return kFileNotFound;
  Resolved r = Resolve(name);
  if (r.error) return kPathNotFound;
  hostPath = r.hostPath;
  return 0;
}

uint8_t GetCurrentDrive() {
  ChargeCall();
  return static_cast<uint8_t>(State().currentDrive);
}

void SetCurrentDrive(uint8_t drive) {
  ChargeCall();
  if (drive < kDriveCount && ReadyDrive(drive)) State().currentDrive = drive;
}

std::string GetDir(uint8_t drive) {
  ChargeCall();
  // 0 is the current drive, 1 is A, so 3 gives index 2, drive C.
  int d = drive == 0 ? State().currentDrive : drive - 1;
  std::string text =
      std::string(1, static_cast<char>('A' + std::clamp(d, 0, kDriveCount - 1))) + ":\\";
  Drive* dr = ReadyDrive(d);
  if (!dr) return text;
  for (std::size_t i = 0; i < dr->current.size(); ++i) {
    if (i) text += '\\';
    text += UpperName(dr->current[i]);
  }
  return text;
}

void ChDir(std::string_view path) {
  ChargeCall();
  if (IOPending() || path.empty()) return;
  Resolved r = Resolve(path);
  if (r.error) return SetIOError(r.error);
  if (!r.exists || !r.isDir) return SetIOError(kPathNotFound);
  // The drive's directory changes even when another drive is current; the current drive follows
  // only if the path names one.
  State().drives[static_cast<std::size_t>(r.drive)].current = r.parts;
  if (path.size() >= 2 && path[1] == ':') State().currentDrive = r.drive;
}

void MkDir(std::string_view path) {
  ChargeCall();
  if (IOPending()) return;
  if (int fault = TakeFault(DosOp::MkDir)) return SetIOError(fault);
  Resolved r = Resolve(path);
  if (r.error || r.parts.empty()) return SetIOError(r.error ? kPathNotFound : kAccessDenied);
  if (r.exists) return SetIOError(kAccessDenied);
  if (!host::MakeFolder(r.hostPath)) SetIOError(DosErrorOfErrno(errno, kAccessDenied));
}

void RmDir(std::string_view path) {
  ChargeCall();
  if (IOPending()) return;
  Resolved r = Resolve(path);
  if (r.error || !r.exists) return SetIOError(kPathNotFound);
  if (!r.isDir || r.parts.empty()) return SetIOError(kAccessDenied);
  const auto& current = State().drives[static_cast<std::size_t>(r.drive)].current;
  if (current.size() >= r.parts.size() &&
      std::equal(r.parts.begin(), r.parts.end(), current.begin()))
    return SetIOError(kCurrentDirectory);
  if (!host::RemoveFolder(r.hostPath)) SetIOError(DosErrorOfErrno(errno, kAccessDenied));
}

bool FileExists(std::string_view name) {
  ChargeCall();
  if (name.empty()) return false;
  Resolved r = Resolve(name);
  return !r.error && r.exists && !r.isDir;
}

}  // namespace platform::dos
