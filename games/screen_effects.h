// Text effects of the game menu's intro on the 80x25 text screen: a typewriter writing
// centred lines in alternating directions, letters dropping from the top row, letters
// gathering from scattered cells, a sparkle clear and a fast clear. The moving effects put
// back every cell a letter passes over, so they run over a screen without damaging it.
#pragma once

#include <cstdint>
#include <string>

namespace games {

extern uint8_t& TypewriterColumn;
extern uint8_t& TypewriterRow;
extern bool& TypewriterLeftToRight;
extern uint16_t& TypewriterDelay;

void SetTypewriter(uint8_t column, uint8_t row, uint16_t delay);
// One line centred on TypewriterColumn in row TypewriterRow of the active window.
void TypeLine(const std::string& text);
// Letter k comes to rest at (x + k - 1, row), falling from row 1; the cursor is hidden.
void DropText(uint8_t x, uint8_t row, uint8_t fore, uint8_t back, const std::string& text);
// Letter k comes to rest at (x0 + k, row), starting from a random cell.
void GatherText(uint8_t x0, uint8_t row, uint8_t fore, uint8_t back, const std::string& text);
void SparkleClear();
void ClearScreenDirect();
void ScreenEffectsInit();

}  // namespace games
