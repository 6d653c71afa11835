/*
 * Keeps one text buffer that the program can reach in two ways: through the bus device, or through
 * ReadByte and WriteByte, which advance the PC clock themselves. Writes by either way and the
 * cursor setters raise the same change counter, and only when a value really differs.
 */
#include "platform/pc/video_memory.h"

#include "platform/pc/bus.h"
#include "platform/pc/pc.h"

namespace platform {

// Video memory as the bus sees it; the bus charges the access itself.
class Screen::Window : public BusDevice {
 public:
  explicit Window(Screen& screen) : screen_(screen) {}
  uint8_t Read(uint32_t address) override {
    // Keeps the low 15 bits, so B80A0h and B00A0h both give 160, the first cell of row 2.
    int offset = static_cast<int>(address & 0x7FFF);
    return offset < kVideoBytes ? screen_.video[offset] : 0xFF;
  }
  void Write(uint32_t address, uint8_t value) override {
    int offset = static_cast<int>(address & 0x7FFF);
    if (offset >= kVideoBytes || screen_.video[offset] == value) return;
    screen_.video[offset] = value;
    ++screen_.changes;
  }

 private:
  Screen& screen_;
};

Screen::Screen(Pc& thePc) : pc_(thePc), window_(std::make_unique<Window>(*this)) {
  // Blank cells in light grey on black; filling them directly leaves the change counter at 0.
  for (int i = 0; i < kVideoBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
  colourWindow_ = pc_.bus.RegisterWindow(kColourVideoSegment, kVideoBytes, window_.get());
  monoWindow_ = pc_.bus.RegisterWindow(kMonoVideoSegment, kVideoBytes, window_.get());
}

// Defined here because the unique_ptr needs the complete Window type to delete it. The
// registrations, declared after window_, are destroyed before it.
Screen::~Screen() = default;

uint8_t Screen::ReadByte(int offset) {
  pc_.clock.Advance(kPortAccessNs);
  return offset >= 0 && offset < kVideoBytes ? video[offset] : 0xFF;
}

void Screen::WriteByte(int offset, uint8_t value) {
  // The time is charged even when the offset is out of range or the byte stays the same.
  pc_.clock.Advance(kPortAccessNs);
  if (offset < 0 || offset >= kVideoBytes || video[offset] == value) return;
  video[offset] = value;
  ++changes;
}

void Screen::SetCursor(int row, int column) {
  if (row == cursorRow && column == cursorColumn) return;
  cursorRow = row;
  cursorColumn = column;
  ++changes;
}

void Screen::SetCursorShape(uint8_t start, uint8_t end) {
  if (start == cursorStart && end == cursorEnd) return;
  cursorStart = start;
  cursorEnd = end;
  ++changes;
}

}  // namespace platform
