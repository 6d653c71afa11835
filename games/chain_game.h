// The chain-reaction game for two players on a 6x6 grid: in turn each adds an orb to an
// empty cell or one of their own; a cell holding as many orbs as it has neighbours explodes
// into them and takes them over. The game ends when one player owns no cell and the other
// more than one.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace games {

inline constexpr int kChainCells = 6;
using ChainGrid = platform::Array<platform::Array<int16_t, 1, kChainCells>, 1, kChainCells>;

extern ChainGrid& CellOwner;  // [x][y]: 0 none, 1 or 2; an emptied cell keeps its owner
extern ChainGrid& CellCount;
extern const ChainGrid& ExplodeLimit;  // neighbours inside the grid: 2, 3 or 4
extern int16_t& CellX;
extern int16_t& CellY;
extern int16_t& CurrentPlayer;
extern int16_t& ChainFrequency;
extern bool& ExplosionPending;
extern bool& GameOver;
extern bool& StopPlaying;

void ChainBeep();
void DrawChainBoard();
void DrawCell(int16_t x, int16_t y);
void ReadCell();
void ExplodeCell();
void ScanBoard();
void AskPlayAgain();
void ChainMain();

}  // namespace games
