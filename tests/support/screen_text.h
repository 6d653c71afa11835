// Reading the text screen in tests: rows as UTF-8 (code page 437 shown as the PC showed it)
// or as raw bytes, attributes as hex, and whole-screen dumps for comparison. No bus cost.
#pragma once

#include <string>
#include <string_view>

namespace platform {
class Screen;
}

namespace testsupport {

// Count cells of a row from a column (cut at the row's end), of the given screen or of the
// installed PC's.
std::string RowText(const platform::Screen& screen, int row, int column = 1, int count = 80);
std::string RowText(int row, int column = 1, int count = 80);
std::string RowBytes(const platform::Screen& screen, int row, int column = 1, int count = 80);
std::string RowBytes(int row, int column = 1, int count = 80);
// Attributes as two hex digits a cell, separated by blanks: "4F 4F 1F".
std::string RowAttrs(const platform::Screen& screen, int row, int column = 1, int count = 80);
std::string RowAttrs(int row, int column = 1, int count = 80);

// The 25 rows as UTF-8 lines joined by '\n', trailing blanks of each row cut when asked.
std::string ScreenDump(const platform::Screen& screen, bool trimRight = true);
std::string ScreenDump(bool trimRight = true);
// The 25 rows of attributes, 80 hex pairs a line without blanks.
std::string AttrDump(const platform::Screen& screen);
std::string AttrDump();

// Finds UTF-8 text on the screen (within one row); row and column of its first cell, or
// false.
bool FindText(std::string_view utf8, int& row, int& column);
bool ScreenContains(std::string_view utf8);

}  // namespace testsupport
