// Stacked framed windows on the text screen. A window is made once (its record and, when it
// saves what lies beneath, the save buffer come from the heap), displayed (the screen beneath
// is saved, frame and header drawn, the inside cleared and made the current text window),
// and erased from the top of the stack (the screen beneath, the previous text window, the
// text attribute and the cursor come back). Screen-save records keep and restore any area.
//
// Corners are screen columns and rows from 1 and include the frame.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/kit/crt.h"

namespace platform::kit {

// Frame characters in the order top-left, bottom-left, top-right, bottom-right,
// horizontal, vertical.
struct FrameChars {
  uint8_t topLeft = 0xD5, bottomLeft = 0xD4, topRight = 0xB8, bottomRight = 0xBE;
  uint8_t horizontal = 0xCD, vertical = 0xB3;
};
// The frame set new windows take (default: double horizontal, single vertical lines).
extern FrameChars& FrameSet;
// Sets the frame set from six characters in the order above (other lengths are ignored).
void SetFrameChars(std::string_view six);

// A screen area saved into the heap: the cells row by row, character and attribute.
struct ScreenSave {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  uint8_t* cells = nullptr;  // (x2-x1+1)*(y2-y1+1)*2 bytes on the heap
  std::size_t Bytes() const { return std::size_t(x2 - x1 + 1) * std::size_t(y2 - y1 + 1) * 2; }
};
// Heap bytes a save of the area takes (the record and its cells).
std::size_t ScreenSaveBytes(int x1, int y1, int x2, int y2);
// Saves the area; nullptr when the corners are bad or the heap cannot hold the save.
ScreenSave* SaveWindow(int x1, int y1, int x2, int y2);
// Puts the saved cells back; with dispose the save is freed (and the pointer set to nullptr).
void RestoreWindow(ScreenSave*& save, bool dispose = true);
void DisposeScreenSave(ScreenSave*& save);

inline constexpr int kHeaderMax = 78;

struct WindowRecord {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool framed = false, clear = false, saveBeneath = false;
  uint8_t windowAttr = 0x07, frameAttr = 0x07, headerAttr = 0x07;
  FrameChars frame;  // taken from FrameSet when the window is made; may be changed before display
  uint8_t headerLength = 0;
  char header[kHeaderMax] = {};
  // While displayed: what lies beneath (when saveBeneath) and what was current before.
  ScreenSave* beneath = nullptr;
  bool active = false;
  TextWindow previousWindow;
  uint8_t previousAttr = 0x07;
  int previousCursorRow = 1, previousCursorColumn = 1;
  WindowRecord* below = nullptr;  // the window under it on the stack
  std::string_view Header() const { return {header, headerLength}; }
};
using WindowPtr = WindowRecord*;

// Heap bytes a window with these corners takes (record, plus the save of its area).
std::size_t WindowBytes(int x1, int y1, int x2, int y2, bool saveBeneath);

// Makes a window; nullptr when the corners are bad (outside the screen, crossed, or too
// small for a frame) or the heap cannot hold the record and the save of the area. Nothing is
// drawn yet. A header longer than the frame's top line is cut.
WindowPtr MakeWindow(int x1, int y1, int x2, int y2, bool framed, bool clear, bool saveBeneath,
                     uint8_t windowAttr, uint8_t frameAttr, uint8_t headerAttr,
                     std::string_view header);
// Shows it on top of the stack: saves beneath when asked, draws the frame in the frame
// attribute and the header centred in the top frame line in the header attribute, clears the
// inside in the window attribute when asked, makes the inside the text window with the window
// attribute and the cursor at its top-left cell. False for nullptr or a window already shown.
bool DisplayWindow(WindowPtr w);
// Removes the top window: the saved screen beneath (if any), the previous text window, text
// attribute and cursor come back. Returns it (still made), or nullptr when none is shown.
WindowPtr EraseTopWindow();
// Frees a window; a window still shown is erased first when it is the top one, otherwise it
// only leaves the stack (the screen stays as it is).
void DisposeWindow(WindowPtr& w);
// The top window shown, or nullptr.
WindowPtr TopWindow();
int WindowsShown();

// Draws a frame with a header into video memory (no save, no window change).
void DrawFrame(int x1, int y1, int x2, int y2, const FrameChars& frame, uint8_t frameAttr,
               std::string_view header, uint8_t headerAttr);
// Column at which a header of the given length starts in the top line of (x1..x2).
int HeaderColumn(int x1, int x2, int length);

}  // namespace platform::kit
