/*
 * Plays a board game for two at one keyboard in graphics mode. After the board is drawn, each turn
 * reads a pit number, sows that pit and settles who moves next, until the player to move has no
 * seeds left; then the other side's seeds are counted in and the winner is shown. The turns share
 * the board, the current player, the chosen pit and the extra-turn flag, and pits are redrawn one
 * by one as their counts change.
 */
#include "games/sowing_game.h"

#include <string>

#include "games/game_shell.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/runtime.h"

namespace games {
namespace {

namespace kit = platform::kit;
namespace graph = platform::graph;

struct SowingGameState {
  SowingPits sowingBoard{};
  int16_t currentPlayer = 1;
  int16_t chosenPit = 1;
  bool extraTurn = false;
};
platform::Global<SowingGameState> sowing;

int SideColour(int side) {
  return side == 1 ? 14 : 12;
}

// Centre of a pit or store on the 640 x 350 board.
void PitCentre(int pit, int side, int& x, int& y) {
  if (pit == kStore) {
    x = side == 1 ? 70 : 530;
    y = 200;
  } else {
    // Side 1 runs right to left and side 2 left to right, so pit p faces pit 7 - p: pit 2 of side
    // 1 and pit 5 of side 2 both lie at x = 395.
    x = side == 1 ? 525 - 65 * pit : 65 * pit + 70;
    y = side == 1 ? 150 : 250;
  }
}

void SolidBar(int colour, int x1, int y1, int x2, int y2) {
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Bar(x1, y1, x2, y2);
}

void FilledCircle(int x, int y, int colour) {
  graph::SetColor(colour);
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Circle(x, y, 30);
  graph::FloodFill(x, y, colour);
}

void Label(int x, int y, int number) {
  graph::OutTextXY(x, y, std::to_string(number));
  graph::Rectangle(x - 5, y - 6, x + 5, y + 4);
}

void Store(int x, int colour) {
  graph::SetColor(colour);
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Arc(x, 170, 0, 180, 30);
  graph::Arc(x, 230, 180, 0, 30);
  graph::Line(x - 30, 170, x - 30, 230);
  graph::Line(x + 30, 170, x + 30, 230);
  graph::FloodFill(x, 200, colour);
}

void Outline(int dx, int dy) {
  graph::Line(110 + dx, 104 + dy, 490 + dx, 104 + dy);
  graph::Line(110 + dx, 296 + dy, 490 + dx, 296 + dy);
  graph::Arc(125 + dx, 200 + dy, 90, 270, 125);
  graph::Arc(475 + dx, 200 + dy, 270, 90, 125);
}

void AddSeed(int pit, int side) {
  SowingBoard[pit][side] = static_cast<int16_t>(SowingBoard[pit][side] + 1);
  DrawPit(static_cast<int16_t>(pit), static_cast<int16_t>(side));
}

void Empty(int pit, int side) {
  SowingBoard[pit][side] = 0;
  DrawPit(static_cast<int16_t>(pit), static_cast<int16_t>(side));
}

}  // namespace

SowingPits& SowingBoard = sowing->sowingBoard;
int16_t& CurrentSowingPlayer = sowing->currentPlayer;
int16_t& ChosenPit = sowing->chosenPit;
bool& ExtraTurn = sowing->extraTurn;

void DrawPit(int16_t pit, int16_t side) {
  int x, y;
  PitCentre(pit, side, x, y);
  const int c = SideColour(side);
  graph::SetColor(c);
  graph::SetFillStyle(graph::kSolidFill, c);
  graph::Circle(x, y, 30);
  graph::FloodFill(x, y, c);
  // A pit drawn before already has colour c, at which the fill stops, so this bar is what wipes
  // out the old number.
  graph::Bar(x - 15, y - 15, x + 15, y + 15);
  graph::SetColor(0);
  graph::SetTextStyle(graph::kDefaultFont, graph::kHorizDir, 2);
  graph::SetTextJustify(graph::kCenterText, graph::kCenterText);
  const int count = SowingBoard[pit][side];
  if (count != 0) graph::OutTextXY(x, y, std::to_string(count));
}

// Also starts a new game: each pit gets three seeds and the stores are emptied.
void DrawSowingBoard() {
  graph::SetTextJustify(graph::kCenterText, graph::kCenterText);
  graph::SetColor(1);
  Outline(0, 0);
  graph::SetFillStyle(graph::kSolidFill, 1);
  graph::FloodFill(300, 200, 1);
  Outline(15, -15);
  graph::SetFillStyle(graph::kLtSlashFill, 1);
  graph::FloodFill(126, 90, 1);
  graph::SetTextStyle(graph::kDefaultFont, graph::kHorizDir, 1);
  for (int i = 1; i <= 6; ++i) {
    FilledCircle(65 * i + 70, 150, 14);
    // Side 1 counts from the right: i = 1 at x = 135 is pit 6.
    Label(65 * i + 70, 115, 7 - i);
    FilledCircle(65 * i + 70, 250, 12);
    Label(65 * i + 70, 285, i);
  }
  Store(70, 14);
  Store(530, 12);
  for (int side = 1; side <= 2; ++side) {
    CurrentSowingPlayer = static_cast<int16_t>(side);
    for (int pit = 1; pit <= kStore; ++pit) {
      SowingBoard[pit][side] = static_cast<int16_t>(pit == kStore ? 0 : 3);
      DrawPit(static_cast<int16_t>(pit), static_cast<int16_t>(side));
    }
  }
  graph::SetFillStyle(graph::kSolidFill, 4);
  graph::SetColor(4);
  graph::Bar3D(175, 22, 400, 75, 10, true);
  graph::SetTextStyle(graph::kTriplexFont, graph::kHorizDir, 7);
  graph::SetColor(11);
  graph::SetTextJustify(graph::kCenterText, graph::kCenterText);
  graph::OutTextXY(graph::GetMaxX() / 2 - 30, 40, "Sowari");
}

// Repeats until the key is 1 to 6 and names a pit with seeds on the current side; the bar wipes
// the digit of a refused try. It would not end for a player without seeds, so SowingMain calls it
// only while the side has some.
void ReadPitChoice() {
  for (;;) {
    SolidBar(0, 0, graph::GetMaxY() - 30, graph::GetMaxX(), graph::GetMaxY());
    graph::SetColor(SideColour(CurrentSowingPlayer));
    graph::SetTextStyle(graph::kDefaultFont, graph::kHorizDir, 1);
    graph::SetTextJustify(graph::kLeftText, graph::kCenterText);
    graph::OutTextXY(20, graph::GetMaxY() - 10, "Indtast nr .. ");
    const char c = kit::ReadKey();
    if (c < '1' || c > '6') continue;
    graph::OutTextXY(128, graph::GetMaxY() - 10, std::string(1, c));
    if (SowingBoard[c - '0'][CurrentSowingPlayer] == 0) continue;
    ChosenPit = static_cast<int16_t>(c - '0');
    return;
  }
}

// ChosenPit is both the input and the running position, so it ends on the pit of the last seed.
// Three seeds from pit 5 go to pit 6, the own store and the opponent's pit 1.
void SowSeeds() {
  const int mover = CurrentSowingPlayer, opponent = 3 - mover;
  ExtraTurn = false;
  int n = SowingBoard[ChosenPit][mover];
  int side = mover;
  // Emptied before sowing: 13 seeds go all the way round and the last lands here, where it must
  // count as a seed in an empty pit.
  Empty(ChosenPit, mover);
  for (; n > 0; --n) {
    ++ChosenPit;
    if (ChosenPit == kStore && side == opponent) {
      ChosenPit = 1;  // the opponent's store is passed over
      side = mover;
    } else if (ChosenPit == kStore + 1) {
      ChosenPit = 1;
      side = opponent;
    }
    AddSeed(ChosenPit, side);
  }
  if (side == opponent) return;
  if (ChosenPit == kStore) {
    ExtraTurn = true;
    return;
  }
  // A count of 1 means the pit was empty before this seed. The seed and the facing pit go to the
  // store, so 4 in the store and 3 opposite give 8; with an empty facing pit the single seed still
  // goes there.
  if (SowingBoard[ChosenPit][mover] == 1) {
    const int opposite = kStore - ChosenPit;
    SowingBoard[ChosenPit][mover] = 0;
    DrawPit(ChosenPit, static_cast<int16_t>(mover));
    SowingBoard[kStore][mover] =
        static_cast<int16_t>(SowingBoard[kStore][mover] + 1 + SowingBoard[opposite][opponent]);
    SowingBoard[opposite][opponent] = 0;
    DrawPit(static_cast<int16_t>(opposite), static_cast<int16_t>(opponent));
    DrawPit(kStore, static_cast<int16_t>(mover));
  }
}

bool SideIsEmpty() {
  for (int pit = 1; pit < kStore; ++pit)
    if (SowingBoard[pit][CurrentSowingPlayer] != 0) return false;
  return true;
}

// The loop in SowingMain ends with the current player's pits empty, so only the other side has
// seeds left to add to its store.
void ShowSowingWinner() {
  const int other = 3 - CurrentSowingPlayer;
  for (int pit = 1; pit < kStore; ++pit) {
    SowingBoard[kStore][other] =
        static_cast<int16_t>(SowingBoard[kStore][other] + SowingBoard[pit][other]);
    SowingBoard[pit][other] = 0;
    DrawPit(static_cast<int16_t>(pit), static_cast<int16_t>(other));
  }
  DrawPit(kStore, static_cast<int16_t>(other));
  const bool yellow = SowingBoard[kStore][1] > SowingBoard[kStore][2];  // equal: red wins
  ShowWinnerBox(yellow ? 14 : 12, yellow ? 12 : 14, yellow ? "gul spiller" : "roed spiller", 30);
}

void SowingMain() {
  kit::CheckBreak = true;  // Ctrl-Break or Ctrl-C ends the program with exit code 255
  StartGraphicsGame("sowari.hlp", false);
  DrawSowingBoard();
  // DrawSowingBoard leaves the player at 2, so this must follow it.
  CurrentSowingPlayer = 1;
  do {
    ReadPitChoice();
    SowSeeds();
    // The move passes when there is no extra turn and the mover still has seeds. A mover who has
    // run out stays current, so the loop ends on the empty side, as ShowSowingWinner expects.
    if (!(ExtraTurn && !SideIsEmpty()) && !SideIsEmpty())
      CurrentSowingPlayer = static_cast<int16_t>(3 - CurrentSowingPlayer);
  } while (!SideIsEmpty());
  ShowSowingWinner();
  kit::ReadLn();
  platform::Halt(0);
}

}  // namespace games
