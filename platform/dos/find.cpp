// Directory search with DOS wildcards. A name and a pattern are compared as DOS keeps them,
// an 8-character name part and a 3-character extension padded with blanks: '*' fills the
// rest of its part with '?', and '?' takes any character, a blank at the end of a part too.
#include <algorithm>
#include <climits>

#include "platform/dos/dos.h"
#include "platform/dos/state.h"
#include "platform/host/files.h"

namespace platform::dos {

namespace {

constexpr std::size_t kBaseLength = 8;
constexpr std::size_t kExtLength = 3;

char UpperChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// One part, padded to its width; '*' (in a pattern) fills the rest with '?'.
void PadPart(std::string_view part, std::size_t width, std::string& out) {
  std::size_t start = out.size();
  for (char c : part) {
    if (out.size() - start == width) break;
    if (c == '*') {
      out.append(width - (out.size() - start), '?');
      break;
    }
    out.push_back(UpperChar(c));
  }
  out.append(width - (out.size() - start), ' ');
}

std::string Expanded(std::string_view name) {
  std::size_t dot = name.find('.');
  std::string out;
  PadPart(name.substr(0, dot), kBaseLength, out);
  PadPart(dot == std::string_view::npos ? std::string_view{} : name.substr(dot + 1), kExtLength,
          out);
  return out;
}

bool MatchExpanded(const std::string& pattern, const std::string& name) {
  for (std::size_t i = 0; i < pattern.size(); ++i)
    if (pattern[i] != '?' && pattern[i] != name[i]) return false;
  return true;
}

// "." and ".." as a directory entry holds them: the dots, blanks, a blank extension.
std::string ExpandedDots(std::size_t dots) {
  std::string out(dots, '.');
  out.append(kBaseLength + kExtLength - dots, ' ');
  return out;
}

bool HasWildcard(std::string_view s) {
  return s.find_first_of("*?") != std::string_view::npos;
}

void Take(SearchRec& s, const SearchRec::Entry& e) {
  s.name = e.name;
  s.attr = e.attr;
  s.time = e.time;
  s.size = e.size;
}

}  // namespace

bool WildcardMatch(std::string_view pattern, std::string_view name) {
  if (!FitsDosName(name)) return false;
  return MatchExpanded(Expanded(pattern), Expanded(name));
}

void FindFirst(std::string_view pattern, uint8_t attr, SearchRec& s) {
  ChargeCall();
  s.rest.clear();
  s.next = 0;
  s.name.clear();
  s.attr = 0;
  s.time = 0;
  s.size = 0;
  std::string_view dir, last;
  SplitLastPart(pattern, dir, last);
  Resolved r = Resolve(dir);
  if (last.empty() || r.error || !r.exists || !r.isDir) {
    DosError = kPathNotFound;
    return;
  }
  if (attr == kVolumeId) {
    DosError = kNoMoreFiles;  // these drives carry no volume label
    return;
  }
  std::string want = Expanded(last);
  std::vector<SearchRec::Entry> found;
  std::vector<std::string> names;
  host::ListFolder(r.hostPath, names);
  for (const std::string& n : names) {
    if (!FitsDosName(n)) continue;
    std::string upper = UpperName(n);
    if (!MatchExpanded(want, Expanded(upper))) continue;
    std::string path = r.hostPath + "/" + n;
    host::FileInfo st;
    if (!host::LinkInfo(path, st)) continue;
    // A link counts as what it leads to; one that leads nowhere is not shown.
    if (st.isLink && !host::Info(path, st)) continue;
    bool isDir = st.isFolder;
    if (!isDir && !st.isFile) continue;
    if (isDir && !(attr & kDirectory)) continue;
    uint8_t a = isDir ? kDirectory : kArchive;
    if (st.writeProtected) a |= kReadOnly;
    int32_t size = isDir ? 0 : static_cast<int32_t>(std::min<int64_t>(st.size, INT32_MAX));
    found.push_back({upper, a, PackedHostTime(st.modified), size});
  }
  std::sort(found.begin(), found.end(),
            [](const SearchRec::Entry& a, const SearchRec::Entry& b) { return a.name < b.name; });
  // Two host names that differ only in case are one DOS name; the first stands.
  found.erase(std::unique(found.begin(), found.end(),
                          [](const SearchRec::Entry& a, const SearchRec::Entry& b) {
                            return a.name == b.name;
                          }),
              found.end());
  if (!r.parts.empty() && (attr & kDirectory)) {
    host::FileInfo st;
    host::Info(r.hostPath, st);
    int32_t t = PackedHostTime(st.modified);
    std::vector<SearchRec::Entry> dots;
    for (std::size_t n : {1u, 2u})
      if (MatchExpanded(want, ExpandedDots(n)))
        dots.push_back({std::string(n, '.'), kDirectory, t, 0});
    found.insert(found.begin(), dots.begin(), dots.end());
  }
  if (found.empty()) {
    DosError = HasWildcard(last) ? kNoMoreFiles : kFileNotFound;
    return;
  }
  s.rest = std::move(found);
  Take(s, s.rest[0]);
  s.next = 1;
  DosError = 0;
}

void FindNext(SearchRec& s) {
  ChargeCall();
  if (s.next >= s.rest.size()) {
    DosError = kNoMoreFiles;
    return;
  }
  Take(s, s.rest[s.next++]);
  DosError = 0;
}

}  // namespace platform::dos
