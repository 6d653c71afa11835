// The kit's screen and keyboard unit: direct writes into video memory at a row, a column
// and an attribute; a text window with a cursor in which Write and WriteLn wrap and scroll
// in the current text attribute; line input with echo; the cursor shape; key reading with
// push-back; Delay and the speaker tone.
//
// Coordinates: FastWrite and the other direct writes take screen rows and columns from 1;
// GotoXY, WhereX and WhereY are relative to the current text window (its top-left cell is
// (1, 1)). The window cursor is the hardware cursor of the screen.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/kit/keys.h"

namespace platform::kit {

// ---- text attribute and window -------------------------------------------------------

// Attribute of everything Write, WriteLn, ClrScr and ClrEol put on the screen
// (foreground low 4 bits, background bits 4..6, blink bit 7). Starts at 07h.
extern uint8_t& TextAttr;
inline constexpr uint8_t kBlink = 0x80;
// Foreground 0..15; a colour above 15 (kBlink or 16 added) blinks.
void TextColor(uint8_t colour);
// Background 0..7.
void TextBackground(uint8_t colour);
void NormVideo();  // attribute 07h

// The current text window in screen coordinates (from 1).
struct TextWindow {
  int x1 = 1, y1 = 1, x2 = 80, y2 = 25;
};
// Makes (x1,y1)-(x2,y2) the text window and puts the cursor at its top-left cell; corners
// outside the screen or crossed leave the window as it was.
void Window(int x1, int y1, int x2, int y2);
TextWindow CurrentWindow();
int WindowColumns();
int WindowRows();

// Cursor within the window; a place outside the window is ignored.
void GotoXY(int x, int y);
int WhereX();
int WhereY();
// Cursor in screen coordinates.
int WhereXAbs();
int WhereYAbs();
void GotoXYAbs(int x, int y);

void ClrScr();   // the window in TextAttr, cursor to (1, 1)
void ClrEol();   // from the cursor to the window's right edge; the cursor stays
void InsLine();  // inserts a blank line at the cursor row, the lines below move down
void DelLine();  // deletes the cursor row, the lines below move up

// Text in code page 437 bytes at the cursor. CR goes to column 1, LF one row down, BS one
// column left (not past column 1), BEL sounds the bell; every other byte is a character.
// Text wraps at the window's right edge and the window scrolls up at its bottom.
void Write(std::string_view text);
void Write(char c);
void WriteLn(std::string_view text = {});

// Reads a line from the keyboard with echo at the cursor: Backspace takes back the last
// character, Enter ends the line (the cursor goes to the next line); extended keys and
// other control keys are ignored; at most maxLength characters are taken.
std::string ReadLn(int maxLength = 255);

// ---- cursor shape ----------------------------------------------------------------------

void NormalCursor();  // scan lines 6..7
void HiddenCursor();
void BlockCursor();  // 0..7
void FatCursor();    // 4..7
// Start line high, end line low (bit 5 of the start line hides the cursor).
void SetCursorShape(uint16_t shape);
uint16_t CursorShape();

// ---- direct writes into video memory -------------------------------------------------------

// The video segment the direct writes use: B800h, or B000h in monochrome mode.
uint16_t VideoSegment();
void SetMonochrome(bool on);

// Text (code page 437) at a screen row and column with an attribute, to the right; cells past
// column 80 go on at column 1 of the next row; nothing is written past the last cell.
// The cursor does not move.
void FastWrite(std::string_view text, int row, int column, uint8_t attribute);
// Text downwards from the row and column.
void FastWriteVert(std::string_view text, int row, int column, uint8_t attribute);
// Characters only (the attributes stay).
void FastText(std::string_view text, int row, int column);
// Count cells from the row and column get the attribute (the characters stay).
void ChangeAttribute(int count, int row, int column, uint8_t attribute);
// Count cells of one character and attribute.
void FastFill(int count, char c, int row, int column, uint8_t attribute);
// Read back: the characters and the attributes of count cells from the row and column.
std::string ReadCharacters(int count, int row, int column);
std::string ReadAttributes(int count, int row, int column);

// ---- keys ----------------------------------------------------------------------------

// The break check, off at start. On, a Ctrl-Break (key word 0000h), or the Ctrl-C a terminal
// sends for it (2E03h), ends the program at the next key read or look (KeyPressed, ReadKey,
// ReadKeyWord): the keyboard buffer is emptied, the exit chain runs and the exit code is 255.
// Off, both are keys like any other.
extern bool& CheckBreak;
inline constexpr int kBreakExitCode = 255;

// A key is waiting (also the second half of an extended key that ReadKey has begun).
bool KeyPressed();
// The next key word (waits for one): scan code high, character low.
uint16_t ReadKeyWord();
// The next character; an extended key (character 0) gives 0, and its scan code on the next
// call.
char ReadKey();
// Puts a key word at the end of the BIOS keyboard buffer; false when the buffer is full
// (15 key words) and the key is dropped.
bool PushKey(uint16_t keyWord);
// Empties the keyboard buffer.
void FlushKeys();

// ---- time and tone -----------------------------------------------------------------------

void Delay(unsigned ms);
void Sound(unsigned hz);
void NoSound();

}  // namespace platform::kit
