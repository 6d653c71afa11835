// The text screen: 4000 bytes of video memory, character and attribute per cell, exactly as
// at B800h (cell of row r, column c, both from 1, at offset ((r-1)*80 + (c-1))*2), with the
// hardware cursor. The kit writes into it; a backend shows it. Every byte written or read by
// the program costs 1 us on the PC clock, as video memory did. The same memory answers
// on the bus at B800h and, for the monochrome mode, at B000h.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

inline constexpr int kScreenColumns = 80;
inline constexpr int kScreenRows = 25;
inline constexpr int kVideoBytes = kScreenColumns * kScreenRows * 2;
inline constexpr uint16_t kColourVideoSegment = 0xB800;
inline constexpr uint16_t kMonoVideoSegment = 0xB000;

class Screen {
 public:
  explicit Screen(Pc& thePc);
  ~Screen();

  std::array<uint8_t, kVideoBytes> video{};
  // Hardware cursor, 1-based screen coordinates, and its shape (start and end scan line;
  // start bit 5 set = hidden).
  int cursorRow = 1, cursorColumn = 1;
  uint8_t cursorStart = 6, cursorEnd = 7;
  bool CursorHidden() const { return (cursorStart & 0x20) != 0; }
  // The character set of the display adapter: which glyph each character byte shows (437,
  // or 865 for the games' Nordic page).
  int codePage = 437;
  // Counts every change, so a backend knows when to redraw.
  uint64_t changes = 0;

  // Cell access without the bus cost (backends, tests).
  uint8_t CharAt(int row, int column) const { return video[Offset(row, column)]; }
  uint8_t AttrAt(int row, int column) const { return video[Offset(row, column) + 1]; }
  static int Offset(int row, int column) { return ((row - 1) * kScreenColumns + (column - 1)) * 2; }

  // The program's access to video memory: 1 us a byte, every change counted.
  uint8_t ReadByte(int offset) {
    clock_.Advance(kPortAccessNs);
    return offset >= 0 && offset < kVideoBytes ? video[offset] : 0xFF;
  }
  void WriteByte(int offset, uint8_t value) {
    clock_.Advance(kPortAccessNs);
    if (offset < 0 || offset >= kVideoBytes || video[offset] == value) return;
    video[offset] = value;
    ++changes;
  }
  // The characters of a text from the offset of a cell on, each with the attribute, as many
  // as fit before the end of video memory: a WriteByte for each byte, in their order.
  void WriteText(int offset, std::string_view text, uint8_t attribute);
  // Moves the hardware cursor or changes its shape (counted as a change when it differs).
  void SetCursor(int row, int column);
  void SetCursorShape(uint8_t start, uint8_t end);

 private:
  class Window;
  Pc& pc_;
  Clock& clock_;
  std::unique_ptr<Window> window_;
  BusRegistration colourWindow_;
  BusRegistration monoWindow_;
};

}  // namespace platform
