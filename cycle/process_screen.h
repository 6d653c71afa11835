// The collector's process screen: one fixed text screen for the whole run, a frame with
// four dividers, the title, the labels of the mould, counter, weight, time, set-value and
// actual-value fields, the barcode line (row 2), the status line (row 25, columns 1-39) and
// the key legend (rows 24-25 from column 40). This module draws the fixed layout and owns
// the small writers of the clock, the date, the status line, the legend and the barcode
// line; the values in the fields are written by the modules that compute them. Every write
// goes straight into video memory at a row, a column and an attribute (rows and columns
// from 1).
//
// Value fields, for orientation: row 1 clock (column 6) and date (70); row 3 position
// number (16), mould number (39), mould name (55); row 4 total shots (14), mould shots (37),
// preset counter (57), shot status (70); rows 6/7 set and actual shot weight (18) and total
// weight (44), robot number (6, 72), special field (7, 72); rows 9/10 set and actual shot
// time (18) and total time (44), mould temperatures (65, 72); rows 13-16 set values and
// 19-22 actual values under the component columns 22, 31, 40, 49, 58, 67; row 24 the mixing
// head from column 1.
#pragma once

#include <cstdint>
#include <string_view>

namespace cycle {

// Attributes of the screen.
inline constexpr uint8_t kFrameAttr = 0x0E;       // yellow: frame, dividers, clock and date
inline constexpr uint8_t kLabelAttr = 0x0F;       // white: labels
inline constexpr uint8_t kTitleAttr = 0x2F;       // white on green: title
inline constexpr uint8_t kStatusAttr = 0x0A;      // light green: status line and key legend
inline constexpr uint8_t kValueAttr = 0x0C;       // light red: barcode texts and set values
inline constexpr uint8_t kActualShotAttr = 0x0D;  // light magenta: actual shot fields

// Clears the screen and draws the whole fixed layout from the configuration in memory.
void DrawProcessScreen();
// A vertical divider of Len cells (both end pieces counted) from (Row, Col) downwards; for
// the separately loaded units. A length below 2 draws nothing.
void DrawVerticalDivider(uint8_t Len, uint8_t Col, uint8_t Row, uint8_t Attr);
// Does nothing; the cycle calls it after each refresh of the PLC display values.
void ProcessScreenHook();
// The time of day "hh:mm:ss" at row 1, column 6.
void ShowClock();
// Today's date "dd/mm/yyyy" at row 1, column 70.
void ShowDate();
// The status text blank-padded to 39 characters at row 25, column 1 (a longer text is
// written whole); nothing when the configuration hides the status line.
void ShowStatusText(std::string_view Text);
// The key legend on rows 24 and 25 from column 40 when Flag is 1, else blanks there.
void ShowKeyHelp(uint8_t Flag);
// Row 2: the barcode texts the BarcodeIndices select (cycle/cycle_variables.h).
void ShowBarcodeTexts();
// Blanks the actual shot weight and time, and at shot 1 the actual totals too.
void ClearActualShotFields();
// Puts N Esc key words into the keyboard buffer (none for N <= 0); for the separately
// loaded units.
void StuffEscapeKeys(int16_t N);

}  // namespace cycle
