/*
 * Draws framed text windows and keeps a stack of what they cover. Opening copies the screen and
 * the screen unit's state into the next buffer, draws the frame and narrows the active window to
 * its inside; closing copies the buffer of the top level back, so windows close in reverse order.
 * InitWindows has to run first, since both use the buffers it takes.
 */
#include "games/text_windows.h"

#include <array>

#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace games {
namespace {

namespace kit = platform::kit;

struct TextWindowsState {
  uint8_t frameStyle = 1;
  std::string frameFooter;
  // Number of open windows and at the same time the index of the top buffer; index 0 stays unused.
  int16_t windowLevel = 0;
  std::array<SavedScreen*, kSaveLevels + 1> saveBuffers{};  // index 1 to 10
};
platform::Global<TextWindowsState> windows;

// Top-left, top-right, bottom-left, bottom-right, vertical, horizontal.
constexpr uint8_t kFrameChars[3][6] = {
    {0x16, 0x16, 0x16, 0x16, 0x16, 0x16},
    {0xC9, 0xBB, 0xC8, 0xBC, 0xBA, 0xCD},
    {0xDA, 0xBF, 0xC0, 0xD9, 0xB3, 0xC4},
};

constexpr uint16_t kVideo = platform::kColourVideoSegment;

void Put(uint8_t c) {
  kit::Write(static_cast<char>(c));
}

void WriteCentred(int x1, int x2, int y, const std::string& text) {
  if (text.empty()) return;
  // Between columns 10 and 30 a text of six letters starts at 10 + 10 - 3 = 17.
  kit::GotoXY(x1 + (x2 - x1) / 2 - static_cast<int>(text.size()) / 2, y);
  kit::Write(text);
}

}  // namespace

uint8_t& FrameStyle = windows->frameStyle;
std::string& FrameFooter = windows->frameFooter;
int16_t& WindowLevel = windows->windowLevel;

// Coordinates count from the active window, so OpenWindow makes the whole screen active first. A
// FrameStyle above 2 falls back to 1.
void DrawFrame(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title) {
  const uint8_t* f = kFrameChars[FrameStyle <= 2 ? FrameStyle : 1];
  kit::TextColor(static_cast<uint8_t>(fore));
  kit::TextBackground(static_cast<uint8_t>(back));
  kit::GotoXY(x1, y1);
  Put(f[0]);
  for (int x = x1 + 1; x < x2; ++x) Put(f[5]);
  Put(f[1]);
  for (int y = y1 + 1; y < y2; ++y) {
    kit::GotoXY(x1, y);
    Put(f[4]);
    kit::GotoXY(x2, y);
    Put(f[4]);
  }
  kit::GotoXY(x1, y2);
  Put(f[2]);
  for (int x = x1 + 1; x < x2; ++x) Put(f[5]);
  if (x2 == 80 && y2 == 25) {
    // Written at the cursor the last cell would scroll the screen: stored straight in video
    // memory, without the blink bit.
    auto& bus = platform::pc().bus;
    // 0F9Eh is 3998, the character byte of column 80, row 25; its attribute byte follows.
    bus.MemWrite8(kVideo, 0x0F9E, f[3]);
    bus.MemWrite8(kVideo, 0x0F9F, static_cast<uint8_t>(((back & 7) << 4) | (fore & 15)));
  } else {
    Put(f[3]);
  }
  WriteCentred(x1, x2, y1, title);
  WriteCentred(x1, x2, y2, FrameFooter);
  FrameFooter.clear();
}

// With ten windows open the call changes nothing.
void OpenWindow(int x1, int y1, int x2, int y2, int fore, int back, const std::string& title) {
  if (WindowLevel >= kSaveLevels) return;
  ++WindowLevel;
  SavedScreen& s = *windows->saveBuffers[WindowLevel];
  auto& bus = platform::pc().bus;
  for (int i = 0; i < 4000; ++i) s.image[i] = bus.MemRead8(kVideo, static_cast<uint16_t>(i));
  kit::TextWindow w = kit::CurrentWindow();
  s.textAttr = kit::TextAttr;
  s.windowLeft = static_cast<uint8_t>(w.x1 - 1);
  s.windowTop = static_cast<uint8_t>(w.y1 - 1);
  s.windowRight = static_cast<uint8_t>(w.x2 - 1);
  s.windowBottom = static_cast<uint8_t>(w.y2 - 1);
  // Read before Window is called, which moves the cursor to the new window's corner.
  s.cursorColumn = static_cast<uint8_t>(kit::WhereX());
  s.cursorRow = static_cast<uint8_t>(kit::WhereY());
  kit::Window(1, 1, 80, 25);
  DrawFrame(x1, y1, x2, y2, fore, back, title);
  kit::Window(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  kit::ClrScr();
}

void CloseWindow() {
  if (WindowLevel <= 0) return;
  const SavedScreen& s = *windows->saveBuffers[WindowLevel];
  auto& bus = platform::pc().bus;
  for (int i = 0; i < 4000; ++i) bus.MemWrite8(kVideo, static_cast<uint16_t>(i), s.image[i]);
  kit::TextAttr = s.textAttr;
  // The window comes before the cursor: Window moves the cursor, and GotoXY counts from the active
  // window.
  kit::Window(s.windowLeft + 1, s.windowTop + 1, s.windowRight + 1, s.windowBottom + 1);
  kit::GotoXY(s.cursorColumn, s.cursorRow);
  --WindowLevel;
}

uint8_t ReadKeyExt() {
  auto c = static_cast<uint8_t>(kit::ReadKey());
  if (c != 0) return c;
  for (;;) {
    // The scan code; 0 and codes above 127 are passed over for the next one.
    c = static_cast<uint8_t>(kit::ReadKey());
    // F1 comes as 0 and then 59, so it is returned as 187.
    if (c != 0 && c <= 127) return static_cast<uint8_t>(c + 128);
  }
}

void SetCursorShape(uint16_t shape) {
  kit::SetCursorShape(shape);
}
void CursorOff() {
  SetCursorShape(0x2105);
}
void CursorOn() {
  SetCursorShape(0x0106);
}

void InitWindows() {
  windows->saveBuffers.fill(nullptr);
  for (int k = 1; k <= kSaveLevels; ++k) {
    auto* block = static_cast<SavedScreen*>(platform::GetMem(sizeof(SavedScreen)));
    if (block == nullptr) platform::RunError(203);
    windows->saveBuffers[k] = block;
  }
  WindowLevel = 0;
  FrameStyle = 1;
  FrameFooter.clear();
}

}  // namespace games
