// Stand-in for the kit's file picker until it is there.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace robot {

// Colours of the picker: window, frame, header, highlight, and two unused.
extern std::array<uint8_t, 6>& PickerColors;

// Lets the operator pick a file of the mask ("robot\*.rbp") with the attribute; the window
// at the column, from the first to the last row, with the given number of name columns.
// 0 and the full name as it opens ("ROBOT\NAME.RBP"), or 1 and an empty name when the
// operator leaves.
uint16_t PickFile(std::string_view mask, uint8_t attr, int column, int firstRow, int lastRow,
                  int columns, std::string& name);

}  // namespace robot
