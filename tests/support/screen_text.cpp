/*
 * Reads the text screen cell by cell and turns it into strings that tests can compare. RowBytes
 * clips the range and yields code page 437 bytes; RowText and ScreenDump convert those to UTF-8,
 * while RowAttrs and AttrDump print attributes as hex. The overloads without a screen argument use
 * the installed PC's, as does FindText. Rows and columns count from 1.
 */
#include "tests/support/screen_text.h"

#include <algorithm>
#include <cstdio>

#include "platform/pascal/cp437.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace testsupport {

namespace {

const platform::Screen& Installed() {
  return *platform::pc().screen;
}

// Number of cells that can be read from the column on: on 80 columns, column 78 with count 10
// gives 80 - 78 + 1 = 3. A column off the screen or a negative count gives 0, and the callers'
// loops do not run.
int Clip(int column, int count) {
  if (column < 1 || column > platform::kScreenColumns) return 0;
  return std::max(0, std::min(count, platform::kScreenColumns - column + 1));
}

}  // namespace

std::string RowBytes(const platform::Screen& screen, int row, int column, int count) {
  std::string s;
  if (row < 1 || row > platform::kScreenRows) return s;
  for (int i = 0, n = Clip(column, count); i < n; ++i)
    s += static_cast<char>(screen.CharAt(row, column + i));
  return s;
}

std::string RowText(const platform::Screen& screen, int row, int column, int count) {
  return platform::Cp437ToUtf8(RowBytes(screen, row, column, count));
}

std::string RowAttrs(const platform::Screen& screen, int row, int column, int count) {
  std::string s;
  if (row < 1 || row > platform::kScreenRows) return s;
  char buf[4];
  for (int i = 0, n = Clip(column, count); i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", screen.AttrAt(row, column + i));
    if (i) s += ' ';
    s += buf;
  }
  return s;
}

std::string ScreenDump(const platform::Screen& screen, bool trimRight) {
  std::string out;
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    std::string bytes = RowBytes(screen, row);
    if (trimRight) {
      // Trimmed while a cell is still one byte. An all-blank row becomes empty but keeps its line
      // break.
      std::size_t end = bytes.find_last_not_of(' ');
      bytes.resize(end == std::string::npos ? 0 : end + 1);
    }
    if (row > 1) out += '\n';
    out += platform::Cp437ToUtf8(bytes);
  }
  return out;
}

std::string AttrDump(const platform::Screen& screen) {
  std::string out;
  char buf[4];
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    if (row > 1) out += '\n';
    for (int column = 1; column <= platform::kScreenColumns; ++column) {
      std::snprintf(buf, sizeof buf, "%02X", screen.AttrAt(row, column));
      out += buf;
    }
  }
  return out;
}

std::string RowText(int row, int column, int count) {
  return RowText(Installed(), row, column, count);
}
std::string RowBytes(int row, int column, int count) {
  return RowBytes(Installed(), row, column, count);
}
std::string RowAttrs(int row, int column, int count) {
  return RowAttrs(Installed(), row, column, count);
}
std::string ScreenDump(bool trimRight) {
  return ScreenDump(Installed(), trimRight);
}
std::string AttrDump() {
  return AttrDump(Installed());
}

bool FindText(std::string_view utf8, int& row, int& column) {
  // The search runs on code page 437 bytes, where an offset equals a cell; in UTF-8 a frame
  // character before the match would shift the column.
  std::string wanted = platform::Utf8ToCp437(utf8);
  if (wanted.empty()) return false;
  for (int r = 1; r <= platform::kScreenRows; ++r) {
    std::size_t at = RowBytes(Installed(), r).find(wanted);
    if (at != std::string::npos) {
      row = r;
      column = static_cast<int>(at) + 1;
      return true;
    }
  }
  return false;
}

bool ScreenContains(std::string_view utf8) {
  int r, c;
  return FindText(utf8, r, c);
}

}  // namespace testsupport
