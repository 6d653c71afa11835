/*
 * Searches the mask once and builds two parallel lists, files with the names to return and shown
 * with the texts to display, then runs a pick list over them. The item routine receives just an
 * index, so the shown texts sit in module state while the list runs. The chosen index then selects
 * from files.
 */
#include "platform/kit/file_picker.h"

#include <algorithm>
#include <vector>

#include "platform/dos/dos.h"
#include "platform/module_state.h"

namespace platform::kit {

namespace {

struct PickerState {
  bool showExtensions = true;
  bool upperCase = true;
  // The names of the running picker, as its item routine gives them to the pick list.
  std::vector<std::string> shown;
};
Global<PickerState> picker;

constexpr int kColumns = 80;

std::string FileItem(uint16_t n) {
  return n < picker->shown.size() ? picker->shown[n] : std::string();
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

}  // namespace

bool& DirShowExtensions = picker->showExtensions;
bool& DirUpperCase = picker->upperCase;

int GetFileName(std::string_view mask, uint8_t attr, int column, int top, int bottom,
                const PickColors& colors, std::string& name) {
  name.clear();
  std::size_t cut = mask.find_last_of("\\/:");
  // The cut keeps the separator: "C:*.RBP" gives "C:", and a mask without a separator gives an
  // empty directory.
  std::string directory =
      Upper(std::string(mask.substr(0, cut == std::string_view::npos ? 0 : cut + 1)));
  std::vector<std::string> files;
  std::vector<std::string> shown;
  dos::SearchRec s;
  for (dos::FindFirst(mask, attr, s); dos::DosError == 0; dos::FindNext(s)) {
    if ((s.attr & dos::kDirectory) && !(attr & dos::kDirectory)) continue;
    if (directory.size() + s.name.size() > kDirNameMax) continue;
    std::string text = s.name;
    if (!DirShowExtensions) text = text.substr(0, text.find('.'));
    files.push_back(directory + s.name);
    shown.push_back(DirUpperCase ? Upper(text) : Lower(text));
  }
  // The loop ends on a nonzero DosError even after a normal search, so the code is cleared here
  // instead of being left for the caller.
  dos::DosError = 0;
  if (files.empty()) return kDirNoFiles;

  std::string header = " " + Upper(std::string(mask)) + " ";
  std::size_t widest = 0;
  for (const std::string& t : shown) widest = std::max(widest, t.size());
  // The mask robot\*.rbp makes a 13-character header and asks for 15 columns, a 12-character name
  // for 14; inner is 15, and from column 10 the frame ends at column 26.
  int inner = int(std::max(widest + 2, std::min<std::size_t>(header.size() + 2, kColumns - 2)));
  int x1 = std::clamp(column, 1, kColumns - 2);
  int x2 = std::min(kColumns, x1 + inner + 1);
  picker->shown = std::move(shown);
  PickList list = NewPickList(FileItem, 0, uint16_t(std::min<std::size_t>(files.size(), 0xFFFF)),
                              x1, top, x2, bottom, header, colors);
  uint8_t command = RunPickList(list);
  picker->shown.clear();
  if (command == kPickFailed) return kDirNoWindow;
  if (command != kPickSelect) return kDirEscaped;
  name = files[list.choice];
  return kDirPicked;
}

}  // namespace platform::kit
