// The disc-turning game for two players on an 8x8 grid: a disc goes on an empty square from
// which a straight line of opponent discs runs up to a disc of the mover, and every such
// line turns. No passing: the game ends when the grid is full or the player to move cannot
// capture; more discs win.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace games {

inline constexpr int kGridCells = 8;
using GridCells = platform::Array<platform::Array<int16_t, 1, kGridCells>, 1, kGridCells>;

extern GridCells& GridBoard;  // [x][y]: 0 empty, 1 green, 2 red
extern platform::Array<int16_t, 1, 8>& CaptureDir;
extern int16_t& MoveX;
extern int16_t& MoveY;
extern int16_t& CurrentGridPlayer;
extern int16_t& GreenCount;
extern int16_t& RedCount;

void DrawDisc(int16_t x, int16_t y);
void DrawGridBoard();
void ReadSquare();
bool CheckCapture();
void FlipDiscs();
void CountDiscs();
void ShowGridWinner();
bool AnyLegalMove();
void GridMain();

}  // namespace games
