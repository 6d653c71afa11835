// The file picker: a pick list of the files that match a mask ("robot\*.rbp") and an
// attribute, in the order the directory search gives them, from which the operator picks one
// with Enter. The name comes back as it opens: the mask's directory part and the file's name
// ("ROBOT\NAME.RBP"). The list is a pick list of the kit (its keys, F1 calling the pick list's
// help routine); the window stands at a screen column between two rows (frame included), one
// column of names wide enough for the longest.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/pick_list.h"

namespace platform::kit {

// Options of the picker: names shown with their extensions (start value on) and in upper
// case (on; off shows them in lower case).
extern bool& DirShowExtensions;
extern bool& DirUpperCase;

// Results of GetFileName.
inline constexpr int kDirPicked = 0;
inline constexpr int kDirEscaped = 1;
inline constexpr int kDirNoFiles = 2;   // nothing matches the mask (nothing shown)
inline constexpr int kDirNoWindow = 3;  // the window could not be made

// The longest name the picker gives back.
inline constexpr std::size_t kDirNameMax = 79;

// Runs the picker; with kDirPicked the full name, else an empty name. The colours are a pick
// list's six (window, frame, header, bar, and the two alternate ones the picker does not use).
int GetFileName(std::string_view mask, uint8_t attr, int column, int top, int bottom,
                const PickColors& colors, std::string& name);

}  // namespace platform::kit
