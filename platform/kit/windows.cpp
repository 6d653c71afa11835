/*
 * Keeps a stack of text windows over video memory. MakeWindow takes the heap a window needs,
 * DisplayWindow saves the screen and the current text settings into the record and pushes it, and
 * EraseTopWindow pops it and puts them back. The stack is linked through the records; its head,
 * the shown count and the frame set are the module's shared state. Each save holds the screen as
 * it was at display time, so overlapping windows must be removed in reverse order.
 */
#include "platform/kit/windows.h"

#include <algorithm>
#include <new>

#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace platform::kit {

namespace {

struct WindowsState {
  FrameChars frameSet;
  WindowRecord* top = nullptr;
  int shown = 0;
};
Global<WindowsState> windows;

Screen& Scr() {
  return *pc().screen;
}

bool GoodCorners(int x1, int y1, int x2, int y2) {
  return x1 >= 1 && y1 >= 1 && x2 <= kScreenColumns && y2 <= kScreenRows && x1 <= x2 && y1 <= y2;
}

// A cell is two bytes in video memory, the character first and its attribute after it.
void PutCell(int row, int column, uint8_t c, uint8_t attr) {
  int at = Screen::Offset(row, column);
  Scr().WriteByte(at, c);
  Scr().WriteByte(at + 1, attr);
}

void CopyArea(ScreenSave& save, bool toScreen) {
  uint8_t* p = save.cells;
  for (int y = save.y1; y <= save.y2; ++y)
    for (int x = save.x1; x <= save.x2; ++x, p += 2) {
      int at = Screen::Offset(y, x);
      if (toScreen) {
        Scr().WriteByte(at, p[0]);
        Scr().WriteByte(at + 1, p[1]);
      } else {
        p[0] = Scr().ReadByte(at);
        p[1] = Scr().ReadByte(at + 1);
      }
    }
}

// A save record and its cells as two heap blocks; nullptr when either does not fit.
ScreenSave* NewSave(int x1, int y1, int x2, int y2) {
  void* record = GetMem(sizeof(ScreenSave));
  if (!record) return nullptr;
  ScreenSave* save = new (record) ScreenSave{x1, y1, x2, y2, nullptr};
  // Bytes() needs the corners, so the record is filled before its cells are allocated.
  save->cells = static_cast<uint8_t*>(GetMem(save->Bytes()));
  if (!save->cells) {
    FreeMem(record, sizeof(ScreenSave));
    return nullptr;
  }
  return save;
}

void Unlink(WindowRecord* w) {
  // p points at the link that leads to the record, so the top and a lower window are removed
  // alike; a record not on the stack leaves the count alone.
  for (WindowRecord** p = &windows->top; *p; p = &(*p)->below)
    if (*p == w) {
      *p = w->below;
      w->below = nullptr;
      w->active = false;
      --windows->shown;
      return;
    }
}

}  // namespace

// A reference into the module state: writing it changes the frames of windows made later, not of
// those already made.
FrameChars& FrameSet = windows->frameSet;

void SetFrameChars(std::string_view six) {
  if (six.size() != 6) return;
  auto b = [&](int i) { return static_cast<uint8_t>(six[static_cast<std::size_t>(i)]); };
  windows->frameSet = FrameChars{b(0), b(1), b(2), b(3), b(4), b(5)};
}

std::size_t ScreenSaveBytes(int x1, int y1, int x2, int y2) {
  return sizeof(ScreenSave) + std::size_t(x2 - x1 + 1) * std::size_t(y2 - y1 + 1) * 2;
}

ScreenSave* SaveWindow(int x1, int y1, int x2, int y2) {
  if (!GoodCorners(x1, y1, x2, y2)) return nullptr;
  ScreenSave* save = NewSave(x1, y1, x2, y2);
  if (save) CopyArea(*save, false);
  return save;
}

void RestoreWindow(ScreenSave*& save, bool dispose) {
  if (!save) return;
  CopyArea(*save, true);
  if (dispose) DisposeScreenSave(save);
}

void DisposeScreenSave(ScreenSave*& save) {
  if (!save) return;
  // The cells go first, because their size is worked out from the record's corners.
  FreeMem(save->cells, save->Bytes());
  save->~ScreenSave();
  FreeMem(save, sizeof(ScreenSave));
  save = nullptr;
}

std::size_t WindowBytes(int x1, int y1, int x2, int y2, bool saveBeneath) {
  return sizeof(WindowRecord) + (saveBeneath ? ScreenSaveBytes(x1, y1, x2, y2) : 0);
}

WindowPtr MakeWindow(int x1, int y1, int x2, int y2, bool framed, bool clear, bool saveBeneath,
                     uint8_t windowAttr, uint8_t frameAttr, uint8_t headerAttr,
                     std::string_view header) {
  if (!GoodCorners(x1, y1, x2, y2)) return nullptr;
  if (framed && (x2 - x1 < 2 || y2 - y1 < 2)) return nullptr;  // no inside
  void* record = GetMem(sizeof(WindowRecord));
  if (!record) return nullptr;
  WindowRecord* w = new (record) WindowRecord{};
  w->x1 = x1, w->y1 = y1, w->x2 = x2, w->y2 = y2;
  w->framed = framed, w->clear = clear, w->saveBeneath = saveBeneath;
  w->windowAttr = windowAttr, w->frameAttr = frameAttr, w->headerAttr = headerAttr;
  w->frame = windows->frameSet;
  // The corners keep their frame characters: columns 1 to 80 leave room for 78.
  std::size_t room = std::min<std::size_t>(std::size_t(x2 - x1 - 1), kHeaderMax);
  w->headerLength = static_cast<uint8_t>(std::min(header.size(), room));
  std::copy_n(header.data(), w->headerLength, w->header);
  if (saveBeneath) {
    // The save buffer is taken now but filled at display, so DisplayWindow has no allocation that
    // could fail.
    w->beneath = NewSave(x1, y1, x2, y2);
    if (!w->beneath) {
      w->~WindowRecord();
      FreeMem(record, sizeof(WindowRecord));
      return nullptr;
    }
  }
  return w;
}

// When the free space is odd the extra column falls on the right: for columns 10 to 29 and length
// 5, 10 + 15 / 2 gives 17, with 7 columns before the header and 8 after.
int HeaderColumn(int x1, int x2, int length) {
  return x1 + (x2 - x1 + 1 - length) / 2;
}

void DrawFrame(int x1, int y1, int x2, int y2, const FrameChars& f, uint8_t frameAttr,
               std::string_view header, uint8_t headerAttr) {
  PutCell(y1, x1, f.topLeft, frameAttr);
  PutCell(y1, x2, f.topRight, frameAttr);
  PutCell(y2, x1, f.bottomLeft, frameAttr);
  PutCell(y2, x2, f.bottomRight, frameAttr);
  for (int x = x1 + 1; x < x2; ++x) {
    PutCell(y1, x, f.horizontal, frameAttr);
    PutCell(y2, x, f.horizontal, frameAttr);
  }
  for (int y = y1 + 1; y < y2; ++y) {
    PutCell(y, x1, f.vertical, frameAttr);
    PutCell(y, x2, f.vertical, frameAttr);
  }
  int length =
      static_cast<int>(std::min<std::size_t>(header.size(), std::size_t(std::max(0, x2 - x1 - 1))));
  int at = HeaderColumn(x1, x2, length);
  for (int i = 0; i < length; ++i)
    PutCell(y1, at + i, static_cast<uint8_t>(header[static_cast<std::size_t>(i)]), headerAttr);
}

bool DisplayWindow(WindowPtr w) {
  if (!w || w->active) return false;
  // Must come before the frame is drawn, or the save would hold the window itself.
  if (w->saveBeneath && w->beneath) CopyArea(*w->beneath, false);
  w->previousWindow = CurrentWindow();
  w->previousAttr = TextAttr;
  w->previousCursorRow = Scr().cursorRow;
  w->previousCursorColumn = Scr().cursorColumn;
  if (w->framed)
    DrawFrame(w->x1, w->y1, w->x2, w->y2, w->frame, w->frameAttr, w->Header(), w->headerAttr);
  int inset = w->framed ? 1 : 0;
  Window(w->x1 + inset, w->y1 + inset, w->x2 - inset, w->y2 - inset);
  TextAttr = w->windowAttr;
  // Clears the inside only, in the window's attribute, because the text window and TextAttr are
  // set first.
  if (w->clear) ClrScr();
  w->active = true;
  w->below = windows->top;
  windows->top = w;
  ++windows->shown;
  return true;
}

WindowPtr EraseTopWindow() {
  WindowRecord* w = windows->top;
  if (!w) return nullptr;
  // The record and its buffer stay allocated, so the window can be displayed again.
  Unlink(w);
  if (w->saveBeneath && w->beneath) CopyArea(*w->beneath, true);
  const TextWindow& p = w->previousWindow;
  Window(p.x1, p.y1, p.x2, p.y2);
  TextAttr = w->previousAttr;
  // Comes after Window, which moves the cursor to the text window's corner.
  Scr().SetCursor(w->previousCursorRow, w->previousCursorColumn);
  return w;
}

void DisposeWindow(WindowPtr& w) {
  if (!w) return;
  if (w->active) {
    if (w == windows->top) {
      EraseTopWindow();
    } else {
      // Putting its save back would overwrite windows shown above it.
      Unlink(w);
    }
  }
  DisposeScreenSave(w->beneath);
  w->~WindowRecord();
  FreeMem(w, sizeof(WindowRecord));
  w = nullptr;
}

WindowPtr TopWindow() {
  return windows->top;
}
int WindowsShown() {
  return windows->shown;
}

}  // namespace platform::kit
