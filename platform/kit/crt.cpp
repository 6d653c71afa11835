/*
 * Puts characters and attributes into the PC screen's video bytes and reads keys from its keyboard
 * buffer. One shared state holds the text window, the current attribute and half of an extended
 * key; the cursor itself lives in the screen, so window output first clamps it into the window and
 * stores it back when done. The direct writes pass by window and cursor and use absolute cells.
 * Key reads go through the break check, which may end the program. Calls that stand for BIOS or
 * port work also advance the PC clock.
 */
#include "platform/kit/crt.h"

#include <algorithm>

#include "platform/module_state.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "platform/pc/video_memory.h"

namespace platform::kit {

namespace {

struct CrtState {
  uint8_t textAttr = 0x07;
  TextWindow window;
  // -1 means none. 0 cannot serve for that, since key word 0000h has scan code 0.
  int pendingScanCode = -1;  // second half of an extended key that ReadKey has begun
  bool monochrome = false;
  bool checkBreak = false;
};
Global<CrtState> crt;

// The bell of the video BIOS teletype output.
constexpr unsigned kBellHz = 896;
constexpr unsigned kBellMs = 120;
// Port writes of a speaker change (timer 2 mode, count low and high, port 61h).
constexpr int kSoundPortWrites = 4;

Screen& Scr() {
  return *pc().screen;
}

bool OnScreen(int row, int column) {
  return row >= 1 && row <= kScreenRows && column >= 1 && column <= kScreenColumns;
}

void PutCell(int row, int column, uint8_t c, uint8_t attr) {
  // Each cell is two bytes, the character first and its attribute after it.
  int at = Screen::Offset(row, column);
  Screen& screen = Scr();
  screen.WriteByte(at, c);
  screen.WriteByte(at + 1, attr);
}

// Copies the window row 'from' over row 'to' (video bytes read and written).
void CopyRow(int from, int to) {
  const TextWindow& w = crt->window;
  for (int x = w.x1; x <= w.x2; ++x) {
    int src = Screen::Offset(from, x), dst = Screen::Offset(to, x);
    uint8_t c = Scr().ReadByte(src);
    uint8_t a = Scr().ReadByte(src + 1);
    Scr().WriteByte(dst, c);
    Scr().WriteByte(dst + 1, a);
  }
}

void BlankRow(int row) {
  const TextWindow& w = crt->window;
  for (int x = w.x1; x <= w.x2; ++x) PutCell(row, x, ' ', crt->textAttr);
}

void ScrollUp(int fromRow) {
  const TextWindow& w = crt->window;
  // Goes from the top down so that each row is read before it is overwritten; ScrollDown goes from
  // the bottom up for the same reason.
  for (int y = fromRow; y < w.y2; ++y) CopyRow(y + 1, y);
  BlankRow(w.y2);
}

void ScrollDown(int fromRow) {
  const TextWindow& w = crt->window;
  for (int y = w.y2; y > fromRow; --y) CopyRow(y - 1, y);
  BlankRow(fromRow);
}

// The cursor, kept inside the window (someone may have moved it outside).
void CursorInWindow(int& x, int& y) {
  const TextWindow& w = crt->window;
  x = std::clamp(Scr().cursorColumn, w.x1, w.x2);
  y = std::clamp(Scr().cursorRow, w.y1, w.y2);
}

uint16_t Shape(int normalStart, int normalEnd) {
  // Monochrome adapters have 14 scan lines a character, colour ones 8.
  if (crt->monochrome) {
    normalStart = normalStart * 14 / 8;
    normalEnd = normalEnd == 7 ? 13 : normalEnd * 14 / 8;
  }
  return static_cast<uint16_t>((normalStart << 8) | normalEnd);
}

}  // namespace

// Refers to the byte in the shared state, so that an assignment here and a call of TextColor
// change the same attribute.
uint8_t& TextAttr = crt->textAttr;
bool& CheckBreak = crt->checkBreak;

void TextColor(uint8_t colour) {
  uint8_t blink = colour > 0x0F ? kBlink : 0;
  // Only the background bits survive, so a plain colour also ends blinking. With attribute 17h,
  // colour 14h gives 94h: background 1, blink, foreground 4.
  crt->textAttr = static_cast<uint8_t>((crt->textAttr & 0x70) | blink | (colour & 0x0F));
}

void TextBackground(uint8_t colour) {
  // Bit 7 is kept, so the blink stays as TextColor left it; colour 1 turns 07h into 17h.
  crt->textAttr = static_cast<uint8_t>((crt->textAttr & 0x8F) | ((colour & 0x07) << 4));
}

void NormVideo() {
  crt->textAttr = 0x07;
}

void Window(int x1, int y1, int x2, int y2) {
  if (!OnScreen(y1, x1) || !OnScreen(y2, x2) || x1 > x2 || y1 > y2) return;
  crt->window = TextWindow{x1, y1, x2, y2};
  Scr().SetCursor(y1, x1);
}

TextWindow CurrentWindow() {
  return crt->window;
}
int WindowColumns() {
  return crt->window.x2 - crt->window.x1 + 1;
}
int WindowRows() {
  return crt->window.y2 - crt->window.y1 + 1;
}

void GotoXY(int x, int y) {
  if (x < 1 || y < 1 || x > WindowColumns() || y > WindowRows()) return;
  // In a window whose corner is column 10, row 5, (1, 1) lands on column 10, row 5.
  Scr().SetCursor(crt->window.y1 + y - 1, crt->window.x1 + x - 1);
}

int WhereX() {
  // Not clamped: after GotoXYAbs has left the window the result can be below 1 or above
  // WindowColumns.
  return Scr().cursorColumn - crt->window.x1 + 1;
}
int WhereY() {
  return Scr().cursorRow - crt->window.y1 + 1;
}
int WhereXAbs() {
  return Scr().cursorColumn;
}
int WhereYAbs() {
  return Scr().cursorRow;
}

void GotoXYAbs(int x, int y) {
  if (OnScreen(y, x)) Scr().SetCursor(y, x);
}

void ClrScr() {
  const TextWindow& w = crt->window;
  for (int y = w.y1; y <= w.y2; ++y) BlankRow(y);
  Scr().SetCursor(w.y1, w.x1);
}

void ClrEol() {
  int x, y;
  CursorInWindow(x, y);
  // x and y are local copies, so the screen's cursor does not move, even when it stood outside the
  // window.
  for (int c = x; c <= crt->window.x2; ++c) PutCell(y, c, ' ', crt->textAttr);
}

void InsLine() {
  int x, y;
  CursorInWindow(x, y);
  ScrollDown(y);
}

void DelLine() {
  int x, y;
  CursorInWindow(x, y);
  ScrollUp(y);
}

// Tracks the cursor in x and y and sets the screen's cursor once at the end. Cells are written
// with the attribute in force at the time of the call.
void Write(std::string_view text) {
  const TextWindow& w = crt->window;
  int x, y;
  CursorInWindow(x, y);
  auto lineFeed = [&] {
    if (y < w.y2) {
      ++y;
    } else {
      // On the last row the text moves instead of the cursor: the whole window scrolls and y
      // stays.
      ScrollUp(w.y1);
    }
  };
  for (char ch : text) {
    uint8_t c = static_cast<uint8_t>(ch);
    switch (c) {
      case 7:
        // The bell takes time in Delay, so the cursor is brought up to date before it.
        Scr().SetCursor(y, x);
        Sound(kBellHz);
        Delay(kBellMs);
        NoSound();
        break;
      case 8:
        if (x > w.x1) --x;
        break;
      case 10:
        lineFeed();
        break;
      case 13:
        x = w.x1;
        break;
      default:
        PutCell(y, x, c, crt->textAttr);
        // Wraps as soon as the last column is filled, not at the next character. Text exactly as
        // wide as the window followed by CR LF therefore leaves an empty row below it.
        if (++x > w.x2) {
          x = w.x1;
          lineFeed();
        }
    }
  }
  Scr().SetCursor(y, x);
}

void Write(char c) {
  Write(std::string_view(&c, 1));
}

void WriteLn(std::string_view text) {
  Write(text);
  Write("\r\n");
}

std::string ReadLn(int maxLength) {
  std::string line;
  for (;;) {
    uint16_t key = ReadKeyWord();
    uint8_t c = static_cast<uint8_t>(key & 0xFF);
    if (c == 13) {
      WriteLn();
      return line;
    }
    // Tested before the control keys are dropped below, as Backspace is itself below 32. On an
    // empty line it does nothing, which protects what stood before the input.
    if (c == 8) {
      if (line.empty()) continue;
      line.pop_back();
      // Back over the echoed character, also across a wrapped line end.
      const TextWindow& w = crt->window;
      int x, y;
      CursorInWindow(x, y);
      if (x > w.x1) {
        --x;
      } else if (y > w.y1) {
        x = w.x2;
        --y;
      }
      PutCell(y, x, ' ', crt->textAttr);
      Scr().SetCursor(y, x);
      continue;
    }
    if (c < 32) continue;  // extended keys and control keys
    // A full line swallows the character without echo; Enter and Backspace still work.
    if (static_cast<int>(line.size()) >= maxLength) continue;
    line += static_cast<char>(c);
    Write(static_cast<char>(c));
  }
}

void SetCursorShape(uint16_t shape) {
  pc().clock.Advance(kBiosCallNs);
  Scr().SetCursorShape(static_cast<uint8_t>(shape >> 8), static_cast<uint8_t>(shape & 0xFF));
}

uint16_t CursorShape() {
  return static_cast<uint16_t>((Scr().cursorStart << 8) | Scr().cursorEnd);
}

void NormalCursor() {
  SetCursorShape(Shape(6, 7));
}
void HiddenCursor() {
  // 20h in the start line is bit 5, which hides the cursor.
  SetCursorShape(0x2000);
}
void BlockCursor() {
  SetCursorShape(Shape(0, 7));
}
void FatCursor() {
  SetCursorShape(Shape(4, 7));
}

uint16_t VideoSegment() {
  return crt->monochrome ? kMonoVideoSegment : kColourVideoSegment;
}
void SetMonochrome(bool on) {
  crt->monochrome = on;
}

void FastWrite(std::string_view text, int row, int column, uint8_t attribute) {
  if (!OnScreen(row, column)) return;
  Scr().WriteText(Screen::Offset(row, column), text, attribute);
}

void FastWriteVert(std::string_view text, int row, int column, uint8_t attribute) {
  for (char ch : text) {
    // Tested for every character, since the text may run off the bottom row; the rest is then
    // dropped.
    if (!OnScreen(row, column)) break;
    PutCell(row++, column, static_cast<uint8_t>(ch), attribute);
  }
}

void FastText(std::string_view text, int row, int column) {
  if (!OnScreen(row, column)) return;
  int at = Screen::Offset(row, column);
  for (char ch : text) {
    if (at >= kVideoBytes) break;
    Scr().WriteByte(at, static_cast<uint8_t>(ch));
    // Steps over the attribute byte to the next character.
    at += 2;
  }
}

void ChangeAttribute(int count, int row, int column, uint8_t attribute) {
  if (!OnScreen(row, column)) return;
  // Starts one byte into the cell, at its attribute; a count of 0 or less changes nothing.
  for (int at = Screen::Offset(row, column) + 1; count > 0 && at < kVideoBytes; --count, at += 2)
    Scr().WriteByte(at, attribute);
}

void FastFill(int count, char c, int row, int column, uint8_t attribute) {
  // The test comes first because a negative count would turn into a huge size_t.
  if (count > 0) FastWrite(std::string(static_cast<std::size_t>(count), c), row, column, attribute);
}

std::string ReadCharacters(int count, int row, int column) {
  std::string s;
  if (!OnScreen(row, column)) return s;
  // Stops at the end of the video bytes, so the string can be shorter than count.
  for (int at = Screen::Offset(row, column); count > 0 && at < kVideoBytes; --count, at += 2)
    s += static_cast<char>(Scr().ReadByte(at));
  return s;
}

std::string ReadAttributes(int count, int row, int column) {
  std::string s;
  if (!OnScreen(row, column)) return s;
  for (int at = Screen::Offset(row, column) + 1; count > 0 && at < kVideoBytes; --count, at += 2)
    s += static_cast<char>(Scr().ReadByte(at));
  return s;
}

namespace {

bool IsBreakKey(uint16_t keyWord) {
  return keyWord == kKeyCtrlBreak || keyWord == kKeyCtrlC;
}

// With the break check on, a Ctrl-Break (or Ctrl-C) anywhere in the keyboard buffer ends the
// program: the keys go, the exit chain runs, and the exit code is 255.
void CheckForBreak() {
  if (!crt->checkBreak) return;
  const auto& waiting = pc().keyboard->Waiting();
  if (std::none_of(waiting.begin(), waiting.end(), IsBreakKey)) return;
  FlushKeys();
  Halt(kBreakExitCode);
}

}  // namespace

bool KeyPressed() {
  // The scan code half has already left the buffer, so the keyboard alone would not show it.
  if (crt->pendingScanCode >= 0) return true;
  bool waiting = pc().keyboard->KeyWaiting();
  CheckForBreak();
  return waiting;
}

uint16_t ReadKeyWord() {
  CheckForBreak();
  uint16_t key = pc().keyboard->ReadKeyWord();
  // CheckForBreak saw only the keys already waiting; this catches a break key that arrives while
  // the read waits.
  if (crt->checkBreak && IsBreakKey(key)) {
    FlushKeys();
    Halt(kBreakExitCode);
  }
  return key;
}

char ReadKey() {
  if (crt->pendingScanCode >= 0) {
    char c = static_cast<char>(crt->pendingScanCode);
    crt->pendingScanCode = -1;
    return c;
  }
  uint16_t key = ReadKeyWord();
  // Key word 3B00h returns 0 now and leaves 3Bh for the next call.
  if ((key & 0xFF) == 0) crt->pendingScanCode = key >> 8;
  return static_cast<char>(key & 0xFF);
}

bool PushKey(uint16_t keyWord) {
  pc().clock.Advance(kBiosCallNs);
  return pc().keyboard->Push(keyWord);
}

void FlushKeys() {
  // Without this the next ReadKey would return the scan code of a key that was thrown away.
  crt->pendingScanCode = -1;
  pc().keyboard->Clear();
}

void Delay(unsigned ms) {
  // Widened before the multiplication: 5000 ms is 5,000,000,000 ns, more than 32 bits hold.
  pc().clock.Wait(static_cast<int64_t>(ms) * kNsPerMs);
}

void Sound(unsigned hz) {
  pc().clock.Advance(kSoundPortWrites * kPortAccessNs);
  pc().speaker->On(static_cast<int>(hz));
}

void NoSound() {
  pc().clock.Advance(kPortAccessNs);
  pc().speaker->Off();
}

}  // namespace platform::kit
