/*
 * Runs a two-player chain reaction game on a square board. A turn adds one to a cell that is empty
 * or the player's own; a cell that reaches its limit gives one to each neighbour and takes those
 * cells over, which may set off more. ChainMain drives this by repeating ExplodeCell, ScanBoard
 * and ChainBeep, with CellX and CellY carrying the next cell to explode from ScanBoard back to
 * ExplodeCell. CurrentPlayer must stay the same through the whole chain, because DrawCell gives
 * each cell it draws to that player.
 */
#include "games/chain_game.h"

#include <string>

#include "games/game_shell.h"
#include "platform/graph/graph.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pascal/format.h"
#include "platform/pascal/runtime.h"

namespace games {
namespace {

namespace kit = platform::kit;
namespace graph = platform::graph;

struct ChainGameState {
  ChainGrid cellOwner{};
  ChainGrid cellCount{};
  int16_t cellX = 1, cellY = 1;
  int16_t currentPlayer = 1;
  int16_t chainFrequency = 700;
  bool explosionPending = false, gameOver = false, stopPlaying = false;
};
platform::Global<ChainGameState> chain;

// The limit is the number of neighbours: 4 inside, 4 - 1 = 3 on an edge and 4 - 1 - 1 = 2 in a
// corner. ExplodeCell relies on this, as it sends one to each neighbour.
ChainGrid MakeLimits() {
  ChainGrid limits{};
  for (int x = 1; x <= kChainCells; ++x)
    for (int y = 1; y <= kChainCells; ++y)
      limits[x][y] =
          static_cast<int16_t>(4 - (x == 1 || x == kChainCells) - (y == 1 || y == kChainCells));
  return limits;
}
const ChainGrid kExplodeLimit = MakeLimits();

int PlayerColour() {
  return CurrentPlayer == 1 ? 2 : 4;
}

void SolidBar(int colour, int x1, int y1, int x2, int y2) {
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Bar(x1, y1, x2, y2);
}

void DefaultText(int size) {
  graph::SetTextStyle(graph::kDefaultFont, graph::kHorizDir, size);
  graph::SetTextJustify(graph::kLeftText, graph::kTopText);
}

}  // namespace

// These references bind in order of definition, so chain has to stay defined above them.
ChainGrid& CellOwner = chain->cellOwner;
ChainGrid& CellCount = chain->cellCount;
const ChainGrid& ExplodeLimit = kExplodeLimit;
int16_t& CellX = chain->cellX;
int16_t& CellY = chain->cellY;
int16_t& CurrentPlayer = chain->currentPlayer;
int16_t& ChainFrequency = chain->chainFrequency;
bool& ExplosionPending = chain->explosionPending;
bool& GameOver = chain->gameOver;
bool& StopPlaying = chain->stopPlaying;

void ChainBeep() {
  kit::Sound(static_cast<unsigned>(ChainFrequency));
  kit::Delay(80);
  // The tone stops rising at the top of its 16-bit range.
  if (ChainFrequency <= 32767 - 50)
    ChainFrequency = static_cast<int16_t>(ChainFrequency + 50);
  else
    ChainFrequency = 32767;
}

// Also empties the counts and owners, so it has to run before the first move of each game.
void DrawChainBoard() {
  SolidBar(0, 0, 0, graph::GetMaxX(), graph::GetMaxY());
  graph::SetColor(9);
  DefaultText(1);
  for (int i = 1; i <= kChainCells; ++i) {
    graph::OutTextXY(80 * i + 38, 45, std::to_string(i));
    graph::OutTextXY(70, 40 * i + 29, std::to_string(i));
  }
  graph::SetColor(15);
  for (int y = 1; y <= kChainCells; ++y)
    for (int x = 1; x <= kChainCells; ++x) {
      graph::Rectangle(80 * x, 40 * y + 15, 80 * x + 78, 40 * y + 53);
      CellCount[x][y] = 0;
      CellOwner[x][y] = 0;
    }
  graph::SetTextStyle(graph::kTriplexFont, graph::kHorizDir, 4);
  graph::SetTextJustify(graph::kLeftText, graph::kTopText);
  graph::SetColor(11);
  graph::OutTextXY(200, 0, "Overflux");
}

// Changes the owner as well as the picture. Call it after the count has been updated, since the
// number is read from CellCount.
void DrawCell(int16_t x, int16_t y) {
  CellOwner[x][y] = CurrentPlayer;
  const int count = CellCount[x][y];
  if (count > 0) {
    SolidBar(PlayerColour(), 80 * x + 10, 40 * y + 24, 80 * x + 70, 40 * y + 45);
    graph::SetColor(15);
    DefaultText(2);
    graph::OutTextXY(80 * x + 30, 40 * y + 28, std::to_string(count));
  } else {
    SolidBar(0, 80 * x + 10, 40 * y + 24, 80 * x + 70, 40 * y + 45);
  }
}

void ReadCell() {
  for (;;) {
    const int row = graph::GetMaxY() - 30;
    SolidBar(0, 0, row, graph::GetMaxX(), graph::GetMaxY());
    graph::SetColor(PlayerColour());
    DefaultText(1);
    graph::OutTextXY(0, row, "Indtast X nr .. ");
    const int x = ReadPromptDigit(128, row, kChainCells);
    if (x == 0) continue;
    CellX = static_cast<int16_t>(x);
    graph::OutTextXY(200, row, "Indtast Y nr .. ");
    const int y = ReadPromptDigit(328, row, kChainCells);
    if (y == 0) continue;
    CellY = static_cast<int16_t>(y);
    // An empty cell is open to both players whatever its owner says, because a cell that has
    // exploded to 0 keeps an owner.
    if (CellOwner[CellX][CellY] == CurrentPlayer || CellCount[CellX][CellY] == 0) break;
  }
  CellCount[CellX][CellY] = static_cast<int16_t>(CellCount[CellX][CellY] + 1);
  DrawCell(CellX, CellY);
}

// Does nothing below the limit, so ChainMain can call it straight after a move. A neighbour
// changes hands with its whole count: an opponent's 2 becomes the current player's 3. What exceeds
// the limit stays, so an inner cell with 5 keeps 1.
void ExplodeCell() {
  const int16_t x = CellX, y = CellY;
  if (CellCount[x][y] < ExplodeLimit[x][y]) return;
  auto Send = [&](int16_t nx, int16_t ny) {
    CellCount[nx][ny] = static_cast<int16_t>(CellCount[nx][ny] + 1);
    DrawCell(nx, ny);
    CellCount[x][y] = static_cast<int16_t>(CellCount[x][y] - 1);
  };
  if (x < kChainCells) Send(static_cast<int16_t>(x + 1), y);
  if (x > 1) Send(static_cast<int16_t>(x - 1), y);
  if (y < kChainCells) Send(x, static_cast<int16_t>(y + 1));
  if (y > 1) Send(x, static_cast<int16_t>(y - 1));
  DrawCell(x, y);
}

void ScanBoard() {
  ExplosionPending = false;
  GameOver = false;
  int owned1 = 0, owned2 = 0;
  for (int16_t x = 1; x <= kChainCells; ++x)
    for (int16_t y = 1; y <= kChainCells; ++y) {
      if (CellCount[x][y] >= ExplodeLimit[x][y]) {
        // With several cells at their limit the last one scanned wins; the others are found again
        // by the next scan.
        CellX = x;
        CellY = y;
        ExplosionPending = true;
      }
      if (CellCount[x][y] > 0) ++(CellOwner[x][y] == 1 ? owned1 : owned2);
    }
  // More than one cell is required because after the opening move player 1 owns one cell and
  // player 2 none, which must not end the game.
  GameOver = (owned1 == 0 && owned2 > 1) || (owned2 == 0 && owned1 > 1);
}

void AskPlayAgain() {
  SolidBar(9, 220, 150, 400, 175);
  graph::SetColor(14);
  DefaultText(1);
  graph::OutTextXY(230, 160, "Vil I spille igen  ? ");
  char c = kit::ReadKey();
  StopPlaying = c == 'n' || c == 'N';
}

void ChainMain() {
  kit::CheckBreak = true;  // Ctrl-Break or Ctrl-C ends the program with exit code 255
  StartGraphicsGame("ovflux2.hlp", false);
  do {
    DrawChainBoard();
    CurrentPlayer = 1;
    do {
      kit::NoSound();
      ChainFrequency = 700;
      ReadCell();
      // Each pass explodes at most one cell. GameOver has to stop the loop too: once the board
      // holds more than its cells can keep below their limits, the chain could never settle.
      do {
        ExplodeCell();
        ScanBoard();
        ChainBeep();
      } while (ExplosionPending && !GameOver);
      // 3 - 1 = 2 and 3 - 2 = 1, so the turn alternates.
      CurrentPlayer = static_cast<int16_t>(3 - CurrentPlayer);
    } while (!GameOver);
    kit::NoSound();
    AskPlayAgain();
  } while (!StopPlaying);
  platform::Halt(0);
}

}  // namespace games
