// The sowing-board game for two players: six pits and a store a side, three seeds a pit; a
// move sows one pit's seeds counter-clockwise, a last seed in the own store gives another
// move, a last seed in an own empty pit captures the opposite pit. The game ends when a side
// runs out of seeds; more seeds in the store win.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace games {

inline constexpr int kStore = 7;
using SowingPits = platform::Array<platform::Array<int16_t, 1, 2>, 1, kStore>;

extern SowingPits& SowingBoard;  // [pit][side]; pit 7 is the side's store
extern int16_t& CurrentSowingPlayer;
extern int16_t& ChosenPit;
extern bool& ExtraTurn;

void DrawPit(int16_t pit, int16_t side);
void DrawSowingBoard();
void ReadPitChoice();
void SowSeeds();
bool SideIsEmpty();
void ShowSowingWinner();
void SowingMain();

}  // namespace games
