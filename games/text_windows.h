// Framed windows on the 80x25 colour text screen with a stack of ten saved screens: closing
// a window brings back the screen, the text colours, the active window and the cursor as
// they were when it was opened. Also the cursor shapes and the key reader that folds an
// extended key into one byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace games {

inline constexpr int kSaveLevels = 10;

// One saved screen: the state of the screen unit, then the 4000 bytes of video memory.
struct SavedScreen {
  uint8_t textAttr;
  uint8_t windowLeft, windowTop;  // zero-based corners of the active window
  uint8_t windowRight, windowBottom;
  uint8_t cursorColumn, cursorRow;  // relative to that window
  uint8_t image[4000];
};
static_assert(sizeof(SavedScreen) == 4007);
static_assert(offsetof(SavedScreen, textAttr) == 0);
static_assert(offsetof(SavedScreen, windowLeft) == 1);
static_assert(offsetof(SavedScreen, windowTop) == 2);
static_assert(offsetof(SavedScreen, windowRight) == 3);
static_assert(offsetof(SavedScreen, windowBottom) == 4);
static_assert(offsetof(SavedScreen, cursorColumn) == 5);
static_assert(offsetof(SavedScreen, cursorRow) == 6);
static_assert(offsetof(SavedScreen, image) == 7);

// 2 single line, 1 double line, 0 the character 16h for all six parts.
extern uint8_t& FrameStyle;
// Written centred on the bottom edge of the next frame; emptied after each frame.
extern std::string& FrameFooter;
extern int16_t& WindowLevel;

void DrawFrame(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title);
void OpenWindow(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title);
void CloseWindow();
// An ordinary key gives its character, an extended key its scan code + 128 (scan codes
// above 127 are dropped).
uint8_t ReadKeyExt();
void SetCursorShape(uint16_t shape);
void CursorOff();  // 2105h
void CursorOn();   // 0106h
// Takes the ten save buffers from the heap; without room the program ends with run-time
// error 203.
void InitWindows();

}  // namespace games
