/*
 * Runs a two-player disc game in graphics mode, with the board, the current move and the player to
 * move held in shared state. For each turn GridMain repeats ReadSquare until CheckCapture accepts
 * the square, then places the disc, lets FlipDiscs turn the marked lines, recounts and changes
 * player. CheckCapture leaves its findings in CaptureDir, and FlipDiscs relies on them, so no
 * other check may come between the two. AnyLegalMove reuses the same fields and therefore runs
 * only after the turn is complete.
 */
#include "games/grid_game.h"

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

struct GridGameState {
  GridCells gridBoard{};
  // 1 for each direction in which the last checked move captures; the index is the one used for
  // kDx and kDy.
  platform::Array<int16_t, 1, 8> captureDir{};
  int16_t moveX = 1, moveY = 1;
  int16_t currentPlayer = 1;
  int16_t greenCount = 0, redCount = 0;
};
platform::Global<GridGameState> grid;

// Up, up-right, right, down-right, down, down-left, left, up-left.
constexpr int kDx[9] = {0, 0, 1, 1, 1, 0, -1, -1, -1};
// Index 0 is a filler so that directions run from 1 to 8 as in CaptureDir. y grows downwards:
// direction 2 is (1, -1), up and right.
constexpr int kDy[9] = {0, -1, -1, 0, 1, 1, 1, 0, -1};

int DiscColour(int player) {
  return player == 1 ? 10 : 12;
}

bool OnBoard(int x, int y) {
  return x >= 1 && x <= kGridCells && y >= 1 && y <= kGridCells;
}

void SolidBar(int colour, int x1, int y1, int x2, int y2) {
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Bar(x1, y1, x2, y2);
}

void DefaultText() {
  graph::SetTextStyle(graph::kDefaultFont, graph::kHorizDir, 1);
  graph::SetTextJustify(graph::kLeftText, graph::kTopText);
}

void Marker(int y, int colour, int count) {
  const int x = graph::GetMaxX() - 50;
  graph::SetColor(colour);
  graph::SetFillStyle(graph::kSolidFill, colour);
  graph::Circle(x, y, 18);
  graph::FloodFill(x, y, colour);
  graph::SetColor(0);
  graph::OutTextXY(graph::GetMaxX() - 56, y - 3, std::to_string(count));
}

}  // namespace

GridCells& GridBoard = grid->gridBoard;
platform::Array<int16_t, 1, 8>& CaptureDir = grid->captureDir;
int16_t& MoveX = grid->moveX;
int16_t& MoveY = grid->moveY;
int16_t& CurrentGridPlayer = grid->currentPlayer;
int16_t& GreenCount = grid->greenCount;
int16_t& RedCount = grid->redCount;

// Draws in the colour of CurrentGridPlayer, whatever GridBoard holds, so the player must be set
// first. The fill spreads up to a border of that same colour, which is why the circle is drawn
// before it.
void DrawDisc(int16_t x, int16_t y) {
  const int c = DiscColour(CurrentGridPlayer);
  graph::SetFillStyle(graph::kSolidFill, c);
  graph::SetColor(c);
  graph::Circle(60 * x + 30, 35 * y + 37, 18);
  graph::FloodFill(60 * x + 30, 35 * y + 35, c);
}

void DrawGridBoard() {
  graph::SetColor(9);
  DefaultText();
  for (int i = 1; i <= kGridCells; ++i) {
    graph::OutTextXY(60 * i + 28, 40, std::to_string(i));
    graph::OutTextXY(50, 35 * i + 34, std::to_string(i));
  }
  graph::SetColor(15);
  for (int y = 1; y <= kGridCells; ++y)
    for (int x = 1; x <= kGridCells; ++x) {
      graph::Rectangle(60 * x, 35 * y + 20, 60 * x + 58, 35 * y + 53);
      GridBoard[x][y] = 0;
    }
  graph::SetTextStyle(graph::kTriplexFont, graph::kHorizDir, 4);
  graph::SetTextJustify(graph::kLeftText, graph::kTopText);
  graph::SetColor(11);
  graph::OutTextXY(200, 0, "Brunvik Stavn");
  GreenCount = 0;
  RedCount = 0;
  const int start[4][3] = {{4, 4, 1}, {5, 4, 2}, {4, 5, 2}, {5, 5, 1}};
  for (const auto& s : start) {
    GridBoard[s[0]][s[1]] = static_cast<int16_t>(s[2]);
    CurrentGridPlayer = static_cast<int16_t>(s[2]);
    DrawDisc(static_cast<int16_t>(s[0]), static_cast<int16_t>(s[1]));
  }
}

// A bad digit or an occupied square starts again from X. On return the square is on the board and
// empty, but whether it captures is left to CheckCapture.
void ReadSquare() {
  for (;;) {
    const int row = graph::GetMaxY() - 10;
    SolidBar(0, 0, row, graph::GetMaxX(), graph::GetMaxY());
    graph::SetColor(DiscColour(CurrentGridPlayer));
    DefaultText();
    graph::OutTextXY(0, row, "Indtast X nr .. ");
    // The prompt has 16 characters of 8 pixels, so the key appears at 128; the second prompt
    // starts at 200 and its key follows at 328.
    const int x = ReadPromptDigit(128, row, kGridCells);
    if (x == 0) continue;
    MoveX = static_cast<int16_t>(x);
    graph::OutTextXY(200, row, "Indtast Y nr .. ");
    const int y = ReadPromptDigit(328, row, kGridCells);
    if (y == 0) continue;
    MoveY = static_cast<int16_t>(y);
    if (GridBoard[MoveX][MoveY] == 0) return;
  }
}

// Tests the eight lines from (MoveX, MoveY) without checking that the square itself is empty. From
// the starting position, player 1 at (6, 4) finds 2 at (5, 4) and 1 at (4, 4), so direction 7 is
// marked.
bool CheckCapture() {
  bool result = false;
  const int opponent = 3 - CurrentGridPlayer;
  for (int i = 1; i <= 8; ++i) {
    CaptureDir[i] = 0;
    int x = MoveX + kDx[i], y = MoveY + kDy[i];
    // The neighbour must be an opponent's disc; otherwise an own disc right beside the move would
    // pass as a line with nothing to turn.
    if (!OnBoard(x, y) || GridBoard[x][y] != opponent) continue;
    while (OnBoard(x, y) && GridBoard[x][y] == opponent) {
      x += kDx[i];
      y += kDy[i];
    }
    if (OnBoard(x, y) && GridBoard[x][y] == CurrentGridPlayer) {
      CaptureDir[i] = 1;
      result = true;
    }
  }
  return result;
}

void FlipDiscs() {
  for (int i = 1; i <= 8; ++i) {
    if (CaptureDir[i] != 1) continue;
    // Needs no test for the edge, because a marked direction is known to end at a disc of the
    // mover.
    for (int x = MoveX + kDx[i], y = MoveY + kDy[i]; GridBoard[x][y] != CurrentGridPlayer;
         x += kDx[i], y += kDy[i]) {
      DrawDisc(static_cast<int16_t>(x), static_cast<int16_t>(y));
      GridBoard[x][y] = CurrentGridPlayer;
    }
  }
}

void CountDiscs() {
  GreenCount = 0;
  RedCount = 0;
  for (int x = 1; x <= kGridCells; ++x)
    for (int y = 1; y <= kGridCells; ++y) {
      if (GridBoard[x][y] == 1) ++GreenCount;
      if (GridBoard[x][y] == 2) ++RedCount;
    }
  SolidBar(0, graph::GetMaxX() - 90, 10, graph::GetMaxX(), graph::GetMaxY());
  DefaultText();
  Marker(50, 10, GreenCount);
  Marker(90, 12, RedCount);
}

void ShowGridWinner() {
  const bool green = GreenCount > RedCount;  // equal counts: red wins
  ShowWinnerBox(green ? 10 : 12, green ? 12 : 10, green ? "groen spiller" : "roed spiller", 10);
}

// MoveX and MoveY serve as loop counters because CheckCapture reads the square from them, so the
// last move and its CaptureDir are lost. CurrentGridPlayer must already be the player whose moves
// are tested.
bool AnyLegalMove() {
  bool any = false;
  for (MoveX = 1; MoveX <= kGridCells; ++MoveX)
    for (MoveY = 1; MoveY <= kGridCells; ++MoveY)
      if (GridBoard[MoveX][MoveY] == 0 && CheckCapture()) any = true;
  // The loops leave both counters at 9, outside the board; this brings them back to a valid
  // square.
  MoveX = kGridCells;
  MoveY = kGridCells;
  return any;
}

void GridMain() {
  kit::CheckBreak = true;  // Ctrl-Break or Ctrl-C ends the program with exit code 255
  StartGraphicsGame("brunvik.hlp", true);
  DrawGridBoard();
  CurrentGridPlayer = 1;
  for (;;) {
    do ReadSquare();
    while (!CheckCapture());
    DrawDisc(MoveX, MoveY);
    GridBoard[MoveX][MoveY] = CurrentGridPlayer;
    FlipDiscs();
    CountDiscs();
    CurrentGridPlayer = static_cast<int16_t>(3 - CurrentGridPlayer);
    if (GreenCount + RedCount == 64 || !AnyLegalMove()) break;
  }
  ShowGridWinner();
  kit::ReadLn();
  platform::Halt(0);
}

}  // namespace games
