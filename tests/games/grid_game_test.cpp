#include "games/grid_game.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graph/graph.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"
#include "tests/games/board_players.h"
#include "tests/games/pictures.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

namespace graph = platform::graph;

// Each side plays the first square that captures.
std::string FirstCapturingSquare() {
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      if (games::GridBoard[x][y] != 0) continue;
      games::MoveX = static_cast<int16_t>(x);
      games::MoveY = static_cast<int16_t>(y);
      if (games::CheckCapture()) return {static_cast<char>('0' + x), static_cast<char>('0' + y)};
    }
  return "";
}

class GridGameTest : public testsupport::PcTest {
 protected:
  void StartBoard() {
    testsupport::StartGraphics();
    games::DrawGridBoard();
    games::CurrentGridPlayer = 1;
  }
  // Rows of the board as text, '.' empty, 'g' green, 'r' red.
  void SetBoard(const std::vector<std::string>& rows) {
    for (int y = 1; y <= 8; ++y)
      for (int x = 1; x <= 8; ++x) {
        char c = rows[y - 1][x - 1];
        games::GridBoard[x][y] = static_cast<int16_t>(c == 'g' ? 1 : c == 'r' ? 2 : 0);
      }
  }
  std::string Board() {
    std::string out;
    for (int y = 1; y <= 8; ++y) {
      for (int x = 1; x <= 8; ++x) out += ".gr"[int16_t(games::GridBoard[x][y])];
      out += '\n';
    }
    return out;
  }
};

TEST_F(GridGameTest, CapturesAndTurnedDiscs) {
  struct Case {
    std::vector<std::string> board;
    int x, y;
    bool captures;
    std::string after;
  };
  const Case cases[] = {
      // Broken by an empty square.
      {{"g.rr....", "........", "........", "........", "........", "........", "........",
        "........"},
       5,
       1,
       false,
       ""},
      // To the edge without an own disc.
      {{"..rrr...", "........", "........", "........", "........", "........", "........",
        "........"},
       2,
       1,
       false,
       ""},
      // Three directions at once: right, down, down-right.
      {{".rg.....", "rr......", "g.g.....", "........", "........", "........", "........",
        "........"},
       1,
       1,
       true,
       "ggg.....\ngg......\ng.g.....\n........\n........\n........\n........\n........\n"},
  };
  for (const Case& c : cases) {
    StartBoard();
    SetBoard(c.board);
    games::MoveX = static_cast<int16_t>(c.x);
    games::MoveY = static_cast<int16_t>(c.y);
    EXPECT_EQ(games::CheckCapture(), c.captures) << c.x << "," << c.y;
    if (!c.captures) continue;
    games::GridBoard[c.x][c.y] = 1;
    games::FlipDiscs();
    EXPECT_EQ(Board(), c.after);
  }
  // The opening: the four squares next to the centre that green may take.
  StartBoard();
  std::vector<std::pair<int, int>> legal;
  for (int x = 1; x <= 8; ++x)
    for (int y = 1; y <= 8; ++y) {
      games::MoveX = static_cast<int16_t>(x);
      games::MoveY = static_cast<int16_t>(y);
      if (games::GridBoard[x][y] == 0 && games::CheckCapture()) legal.emplace_back(x, y);
    }
  EXPECT_EQ(legal, (std::vector<std::pair<int, int>>{{3, 5}, {4, 6}, {5, 3}, {6, 4}}));
}

TEST_F(GridGameTest, RefusedSquaresAskAgain) {
  // '0', '9', a letter, an occupied square, a Y of 9, a square that captures nothing, then 5 3.
  Restart({{"KEYS", "0 9 a 4 4 1 9 1 1 5 3"}});
  StartBoard();
  do games::ReadSquare();
  while (!games::CheckCapture());
  EXPECT_EQ(games::MoveX, 5);
  EXPECT_EQ(games::MoveY, 3);
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(GridGameTest, EqualCountsMakeRedTheWinner) {
  StartBoard();
  games::GreenCount = 2;
  games::RedCount = 2;
  games::ShowGridWinner();
  const int x1 = graph::GetMaxX() / 3 - 40, y1 = graph::GetMaxY() / 3;
  EXPECT_EQ(graph::GetPixel(x1 + 3, y1 + 95), 12);
  EXPECT_EQ(graph::GetPixel(x1, y1 + 50), 10);  // the outline in the loser's colour
}

TEST_F(GridGameTest, AGamePlayedToItsEnd) {
  WriteFile("BRUNVIK.HLP", "Brunvik stavn\r\n");
  BoardPlayers players(Pc(), FirstCapturingSquare, 200);
  Pc().keyboard->SetKeySource(&players);
  EXPECT_EQ(RunUntilHalt([] { games::GridMain(); }), 0);
  Pc().keyboard->SetKeySource(nullptr);
  ASSERT_TRUE(players.first && players.end);
  EXPECT_TRUE(players.done);
  ExpectPicture(*players.first, "brunvik_first_move.png");
  ExpectPicture(*players.end, "brunvik_end.png");
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 349}, {639, 349}})
    EXPECT_EQ(players.end->At(x, y), 0);
  // No fill leaked out of a disc: the grid's blank squares stay black.
  EXPECT_EQ(players.first->At(70, 60), 0);
}

// Eight moves, and green, to move, has no capturing move on a board of 12 discs, though red
// still has two: the game ends at once, and green wins with 8 to 4.
TEST_F(GridGameTest, AGameEndsWhenThePlayerToMoveCannotCapture) {
  WriteFile("BRUNVIK.HLP", "Brunvik stavn\r\n");
  Restart({{"KEYS", "Enter 3 5 3 6 3 7 2 7 5 3 3 8 1 8 1 6 Enter"}});
  EXPECT_EQ(RunUntilHalt([] { games::GridMain(); }), 0);
  EXPECT_EQ(Board(),
            "........\n........\n....g...\n...gg...\n..ggg...\nr.g.....\n.rr.....\ng.r.....\n");
  EXPECT_EQ(games::GreenCount, 8);
  EXPECT_EQ(games::RedCount, 4);
  EXPECT_EQ(games::CurrentGridPlayer, 1);
  games::CurrentGridPlayer = 2;
  EXPECT_TRUE(games::AnyLegalMove());
  const int x1 = graph::GetMaxX() / 3 - 40, y1 = graph::GetMaxY() / 3;
  EXPECT_EQ(graph::GetPixel(x1 + 3, y1 + 95), 10);  // the winner box in green
}

}  // namespace
