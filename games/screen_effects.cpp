/*
 * Animates text on the 80x25 screen, the typewriter through the screen unit's cursor and the other
 * effects by writing cell words straight into video memory. A moving letter carries the word it
 * covers: that word is put back when the letter leaves, and the word of the next cell is fetched
 * before the letter is drawn there. The typewriter's position, speed and direction are shared
 * state that SetTypewriter fills in and TypeLine advances from line to line.
 */
#include "games/screen_effects.h"

#include <vector>

#include "games/text_windows.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/random.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace games {
namespace {

namespace kit = platform::kit;

struct ScreenEffectsState {
  uint8_t typewriterColumn = 40;
  uint8_t typewriterRow = 1;
  bool typewriterLeftToRight = true;
  uint16_t typewriterDelay = 0;
  bool monoScreen = false;
};
platform::Global<ScreenEffectsState> effects;

// Video memory of the current mode: B000h in monochrome mode 7, B800h otherwise.
uint16_t Segment() {
  uint16_t segment = kit::VideoSegment();
  effects->monoScreen = segment == platform::kMonoVideoSegment;
  return segment;
}

// Columns and rows count from 1, with two bytes a cell: column 1, row 1 gives 0, and column 80,
// row 25 gives (24 * 80 + 79) * 2 = 3998.
uint16_t CellOffset(int column, int row) {
  return static_cast<uint16_t>(((row - 1) * 80 + (column - 1)) * 2);
}
uint16_t GetCell(uint16_t segment, int column, int row) {
  return platform::pc().bus.MemRead16(segment, CellOffset(column, row));
}
void PutCell(uint16_t segment, int column, int row, uint16_t word) {
  platform::pc().bus.MemWrite16(segment, CellOffset(column, row), word);
}
uint16_t Letter(char c, uint8_t attr) {
  // Attribute in the high byte, character in the low one: 'A' with 1Eh gives 1E41h. The cast keeps
  // a character above 127 from spreading its sign into the attribute.
  return static_cast<uint16_t>(attr << 8 | static_cast<uint8_t>(c));
}

struct Position {
  int column = 0, row = 0;
};

}  // namespace

uint8_t& TypewriterColumn = effects->typewriterColumn;
uint8_t& TypewriterRow = effects->typewriterRow;
bool& TypewriterLeftToRight = effects->typewriterLeftToRight;
uint16_t& TypewriterDelay = effects->typewriterDelay;

void SetTypewriter(uint8_t column, uint8_t row, uint16_t delay) {
  TypewriterColumn = column;
  TypewriterRow = row;
  TypewriterDelay = delay;
  TypewriterLeftToRight = true;
}

void TypeLine(const std::string& text) {
  const int length = static_cast<int>(text.size());
  // An empty line only advances the row: the flip here cancels the one at the end.
  if (length == 0) TypewriterLeftToRight = !TypewriterLeftToRight;
  if (TypewriterLeftToRight) {
    int column = TypewriterColumn - length / 2;
    for (int k = 0; k < length; ++k) {
      kit::GotoXY(column + k, TypewriterRow);
      kit::Write(text[k]);
      kit::Delay(TypewriterDelay);
    }
  } else {
    // Starts at the last letter and walks left: five letters centred on 40 go from column 42 down
    // to 38.
    int column = TypewriterColumn + length / 2;
    for (int k = length - 1; k >= 0; --k) {
      kit::GotoXY(column - (length - 1 - k), TypewriterRow);
      kit::Write(text[k]);
      kit::Delay(TypewriterDelay);
    }
  }
  ++TypewriterRow;
  TypewriterLeftToRight = !TypewriterLeftToRight;
}

// Each pass releases one more randomly chosen letter in row 1 and lowers every released letter by
// one row until it reaches its target. With row at least 2 a new letter moves in the pass that
// releases it, so moved stays true while letters are waiting.
void DropText(uint8_t x, uint8_t row, uint8_t fore, uint8_t back, const std::string& text) {
  const uint16_t segment = Segment();
  CursorOff();
  const auto attr = static_cast<uint8_t>(back * 16 + fore);
  kit::TextAttr = attr;
  const int length = static_cast<int>(text.size());
  // Letters count from 1 here; 255 marks one not yet released and cannot be a screen row.
  std::vector<int> rows(length + 1, 255);
  std::vector<uint16_t> kept(length + 1, 0);
  int waiting = length;
  for (bool moved = true; moved;) {
    moved = false;
    if (waiting > 0) {
      int k;
      do k = platform::Random(length) + 1;
      while (rows[k] != 255);
      rows[k] = 1;
      --waiting;
      kept[k] = GetCell(segment, x + k - 1, 1);
      PutCell(segment, x + k - 1, 1, Letter(text[k - 1], attr));
    }
    for (int k = 1; k <= length; ++k) {
      if (rows[k] == 255 || rows[k] >= row) continue;
      const int column = x + k - 1;
      // The order matters: restore the old cell, step down, save the new cell, then draw. Saving
      // after drawing would keep the letter itself and leave a trail.
      PutCell(segment, column, rows[k], kept[k]);
      ++rows[k];
      kept[k] = GetCell(segment, column, rows[k]);
      PutCell(segment, column, rows[k], Letter(text[k - 1], attr));
      kit::Delay(2);
      moved = true;
    }
  }
}

// Scatters the letters over free cells, then moves them home in rounds until a whole round finds
// each one there. No two letters share a cell, so a saved word is screen content and not another
// letter.
void GatherText(uint8_t x0, uint8_t row, uint8_t fore, uint8_t back, const std::string& text) {
  const uint16_t segment = Segment();
  const auto attr = static_cast<uint8_t>(back * 16 + fore);
  kit::TextAttr = attr;
  const int length = static_cast<int>(text.size());
  std::vector<Position> at(length + 1);
  std::vector<uint16_t> kept(length + 1, 0);
  int placed = 0;
  // Whether a letter already placed stands on the cell.
  auto CellTaken = [&](int column, int r) {
    for (int k = 1; k <= placed; ++k)
      if (at[k].column == column && at[k].row == r) return true;
    return false;
  };
  for (int k = 1; k <= length; ++k) {
    Position p;
    do {
      p.column = platform::Random(79) + 1;
      p.row = platform::Random(24) + 1;
    } while (CellTaken(p.column, p.row));
    kept[k] = GetCell(segment, p.column, p.row);
    at[k] = p;
    placed = k;
    PutCell(segment, p.column, p.row, Letter(text[k - 1], attr));
    kit::Delay(1);
  }
  int step = 0;
  for (bool allHome = false; !allHome;) {
    allHome = true;
    ++step;
    kit::Delay(10);
    for (int k = 1; k <= length; ++k) {
      const Position home{x0 + k, row};
      Position now = at[k];
      if (now.column == home.column && now.row == home.row) {
        kit::Delay(1);
        continue;
      }
      allHome = false;
      Position target = now;
      if (target.column < home.column) ++target.column;
      if (target.column > home.column) --target.column;
      // Rows change only in each third round: a letter 30 columns and 10 rows away, if nothing
      // blocks it, gets home in both directions in round 30.
      if (step % 3 == 0) {
        if (target.row < home.row) ++target.row;
        if (target.row > home.row) --target.row;
      }
      // The letter's own cell counts as taken too: in its home column, in a round without a row
      // step, it also takes the random step.
      if (CellTaken(target.column, target.row)) {
        // Blocked: one step in a random direction instead, where the screen allows it.
        target = now;
        switch (platform::Random(4) + 1) {
          case 1:
            if (now.column < 79) ++target.column;
            break;
          case 2:
            if (now.row < 25) ++target.row;
            break;
          case 3:
            if (now.column > 1) --target.column;
            break;
          default:
            if (now.row > 1) --target.row;
            break;
        }
        if (CellTaken(target.column, target.row)) continue;
      }
      const uint16_t old = kept[k];
      kept[k] = GetCell(segment, target.column, target.row);
      PutCell(segment, target.column, target.row, Letter(text[k - 1], attr));
      PutCell(segment, now.column, now.row, old);
      at[k] = target;
    }
  }
}

// 10000 draws over 2000 cells hit each about five times on average, yet chance leaves about 13
// untouched; the full clear at the end takes those.
void SparkleClear() {
  const uint16_t segment = Segment();
  const uint16_t blank = Letter(' ', kit::TextAttr);
  for (int i = 0; i < 10000; ++i) {
    int column = platform::Random(80) + 1;
    int row = platform::Random(25) + 1;
    PutCell(segment, column, row, blank);
    // A busy pause of three empty loop passes: no PC time worth counting.
  }
  ClearScreenDirect();
}

void ClearScreenDirect() {
  const uint16_t segment = Segment();
  const uint16_t blank = Letter(' ', kit::TextAttr);
  for (int column = 1; column <= 80; ++column)
    for (int row = 1; row <= 25; ++row) PutCell(segment, column, row, blank);
  kit::Delay(150);
}

void ScreenEffectsInit() {}

}  // namespace games
