/*
 * Keeps the text screen in one array that program calls and the bus both reach. The bus comes in
 * through two windows sharing one device object, which leaves the time charge to the bus, while
 * WriteText advances the clock itself. Either way the change counter moves only when a stored
 * value differs, so rewriting equal content triggers no redraw.
 */
#include "platform/pc/video_memory.h"

#include <algorithm>

#include "platform/pc/bus.h"
#include "platform/pc/pc.h"

namespace platform {

// Video memory as the bus sees it; the bus charges the access itself.
class Screen::Window : public BusDevice {
 public:
  explicit Window(Screen& screen) : screen_(screen) {}
  uint8_t Read(uint32_t address) override {
    // The mask makes B8000h and B0000h both offset 0; offsets from 4000 up read FFh and ignore
    // writes.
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

Screen::Screen(Pc& thePc)
    : pc_(thePc), clock_(thePc.clock), window_(std::make_unique<Window>(*this)) {
  for (int i = 0; i < kVideoBytes; i += 2) {
    video[i] = ' ';
    video[i + 1] = 0x07;
  }
  colourWindow_ = pc_.bus.RegisterWindow(kColourVideoSegment, kVideoBytes, window_.get());
  monoWindow_ = pc_.bus.RegisterWindow(kMonoVideoSegment, kVideoBytes, window_.get());
}

// Defined here because unique_ptr needs the complete Window type to delete it.
Screen::~Screen() = default;

void Screen::WriteText(int offset, std::string_view text, uint8_t attribute) {
  // As many cells as begin before the end of video memory; a byte outside it is charged
  // but goes nowhere.
  const int64_t cells = offset >= kVideoBytes
                            ? 0
                            : std::min<int64_t>(static_cast<int64_t>(text.size()),
                                                (int64_t{kVideoBytes} - offset + 1) / 2);
  // At offset 3999 one cell still begins, (4000 - 3999 + 1) / 2 = 1: two bytes are charged, but
  // only the character is stored.
  clock_.AdvanceEach(
      kPortAccessNs, static_cast<std::size_t>(2 * cells), [&](std::size_t begin, std::size_t end) {
        // A negative offset skips leading bytes: at -2, i starts at 2 and text[1] lands in
        // video[0].
        const int64_t from = std::max<int64_t>(static_cast<int64_t>(begin), -offset);
        const int64_t to = std::min<int64_t>(static_cast<int64_t>(end), kVideoBytes - offset);
        uint64_t changed = 0;
        for (int64_t i = from; i < to; ++i) {
          const uint8_t value = (i & 1) ? attribute : static_cast<uint8_t>(text[i / 2]);
          uint8_t& cell = video[offset + i];
          changed += cell != value;
          cell = value;
        }
        changes += changed;
      });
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
