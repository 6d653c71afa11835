/*
 * Tests the rules of a two-player game of exploding cells on a 6 by 6 board, then the whole game
 * from start to end. The rule tests set the game's global board, cursor and player directly, call
 * one routine and read the same globals back. The whole-game tests run ChainMain with Players as
 * the key source, which picks its keys from those globals. Such a run ends either in a program
 * halt or in an exception that Players throws.
 */
#include "games/chain_game.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/graph/graph.h"
#include "platform/graph/png_image.h"
#include "platform/kit/crt.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/key_source.h"
#include "platform/pc/pc.h"
#include "platform/pc/speaker.h"
#include "tests/games/pictures.h"
#include "tests/support/graph_start.h"
#include "tests/support/pc_test.h"

namespace {

namespace kit = platform::kit;

// Plays both sides: whenever the game waits for a key it gets the first usable cell of the
// player to move, or the answer to the play-again question.
class Players : public platform::KeySource {
 public:
  explicit Players(platform::Pc& pc, char answer) : pc_(pc), answer_(answer) {}
  void KeyStarved() override {
    if (!pc_.graphics->Active()) return Push('\r');
    bool empty = true;
    for (int x = 1; x <= 6; ++x)
      for (int y = 1; y <= 6; ++y) empty = empty && games::CellCount[x][y] == 0;
    // A finished game has orbs on its board, so GameOver with an empty board is not taken for the
    // question.
    if (games::GameOver && !empty) {
      // The question under the final board.
      if (!end) end = Picture(*pc_.graphics);
      ++answers;
      return Push(answer_);
    }
    if (answers > 0) {
      // A new game: an empty board and player 1 to move.
      newGameOnEmptyBoard = empty && games::CurrentPlayer == 1;
      // The exception is the way out of ChainMain, which would otherwise play the next game.
      throw std::runtime_error("next game");
    }
    // The count reaches 2 when the second move is asked for, so the picture shows the board after
    // the first.
    if (++moves == 2) first = Picture(*pc_.graphics);
    if (moves > 500) throw std::runtime_error("no end");
    // Always taking the first usable cell, x before y, makes each run the same, which the picture
    // comparison needs. Both digits go in together, so one call is one move.
    for (int x = 1; x <= 6; ++x)
      for (int y = 1; y <= 6; ++y)
        if (games::CellOwner[x][y] == games::CurrentPlayer || games::CellCount[x][y] == 0) {
          Push(static_cast<char>('0' + x));
          return Push(static_cast<char>('0' + y));
        }
  }
  int answers = 0;
  bool newGameOnEmptyBoard = false;
  int moves = 0;
  std::optional<platform::IndexedImage> first, end;

 private:
  void Push(char c) { pc_.keyboard->Push(static_cast<uint8_t>(c)); }
  platform::Pc& pc_;
  char answer_;
};

class ChainGameTest : public testsupport::PcTest {
 protected:
  // The case loops rely on this to empty the cells left by the case before. It also resets the
  // player to 1, so a test for player 2 must set that afterwards.
  void StartBoard() {
    testsupport::StartGraphics();
    games::DrawChainBoard();
    games::CurrentPlayer = 1;
  }
  void Set(int x, int y, int owner, int count) {
    games::CellOwner[x][y] = static_cast<int16_t>(owner);
    games::CellCount[x][y] = static_cast<int16_t>(count);
  }
  std::vector<int> Frequencies() {
    std::vector<int> out;
    for (const auto& t : Pc().speaker->Tones()) out.push_back(t.frequency);
    return out;
  }
};

TEST_F(ChainGameTest, CellsExplodeAtTheirLimitIntoTheirNeighbours) {
  struct Case {
    int x, y, count;
    std::vector<std::vector<int>> after;  // x, y, count
  };
  const Case cases[] = {
      {1, 1, 1, {{1, 1, 1}, {2, 1, 0}}},                        // below the corner's limit
      {1, 1, 2, {{1, 1, 0}, {2, 1, 1}, {1, 2, 1}}},             // corner: 2
      {3, 1, 2, {{3, 1, 2}, {4, 1, 0}}},                        // edge below its 3
      {3, 1, 3, {{3, 1, 0}, {4, 1, 1}, {2, 1, 1}, {3, 2, 1}}},  // edge: right, left, down
      {3, 3, 4, {{3, 3, 0}, {4, 3, 1}, {2, 3, 1}, {3, 4, 1}, {3, 2, 1}}},  // inside: 4
      {3, 3, 5, {{3, 3, 1}, {4, 3, 1}}},                                   // the surplus stays
  };
  for (const Case& c : cases) {
    StartBoard();
    games::CurrentPlayer = 2;
    // An empty cell that still belongs to player 1: when (3,1) explodes with 3, this cell must
    // hold 1 orb and belong to player 2.
    Set(4, 1, 1, 0);
    Set(c.x, c.y, 2, c.count);
    games::CellX = static_cast<int16_t>(c.x);
    games::CellY = static_cast<int16_t>(c.y);
    games::ExplodeCell();
    for (const auto& a : c.after) {
      EXPECT_EQ(int16_t(games::CellCount[a[0]][a[1]]), a[2])
          << c.x << c.y << c.count << " at " << a[0] << a[1];
      if (a[2] > 0) {
        EXPECT_EQ(int16_t(games::CellOwner[a[0]][a[1]]), 2);
      }
    }
  }
}

TEST_F(ChainGameTest, ScanBoardFindsTheLastCriticalCellAndTheEnd) {
  StartBoard();
  Set(2, 5, 1, 4);
  Set(6, 1, 1, 2);  // a corner at its 2
  Set(5, 3, 2, 3);  // below its 4
  games::ScanBoard();
  EXPECT_TRUE(games::ExplosionPending);
  // (2,5) is critical too, with 4 inside the board; the cell in the later column is kept, although
  // its y is smaller.
  EXPECT_EQ(games::CellX, 6);
  EXPECT_EQ(games::CellY, 1);
  EXPECT_FALSE(games::GameOver);
  struct Case {
    std::vector<std::vector<int>> cells;  // x, y, owner, count
    bool over;
  };
  const Case cases[] = {
      {{{1, 1, 1, 1}}, false},  // the first orb ends nothing
      {{{1, 1, 1, 1}, {3, 3, 1, 2}}, true},
      {{{1, 1, 2, 1}, {3, 3, 2, 2}}, true},
      {{{1, 1, 1, 1}, {3, 3, 2, 2}}, false},
      {{{1, 1, 1, 1}, {3, 3, 2, 0}},
       false},  // an emptied cell keeps its owner but counts for nobody
  };
  for (const Case& c : cases) {
    StartBoard();
    for (const auto& cell : c.cells) Set(cell[0], cell[1], cell[2], cell[3]);
    games::ScanBoard();
    EXPECT_EQ(games::GameOver, c.over) << c.cells.size();
    // No case reaches a limit: (1,1) holds 1 of 2, and (3,3) at most 2 of 4.
    EXPECT_FALSE(games::ExplosionPending);
  }
}

TEST_F(ChainGameTest, RefusedKeysAskAgain) {
  // '0', '7', a letter, an opponent's cell; then an empty cell last owned by the opponent.
  Restart({{"KEYS", "0 7 a 1 0 1 7 3 3 2 2"}});
  StartBoard();
  Set(3, 3, 2, 1);
  Set(2, 2, 2, 0);
  // 0, 7 and a are each refused as x. A bad y drops the x as well: 1 0, 1 7 and the opponent's 3 3
  // are refused as pairs, then 2 2 is taken. Were only y asked again, 1 0 1 would have chosen
  // (1,1).
  games::ReadCell();
  EXPECT_EQ(games::CellX, 2);
  EXPECT_EQ(games::CellY, 2);
  EXPECT_EQ(int16_t(games::CellCount[2][2]), 1);
  EXPECT_EQ(int16_t(games::CellOwner[2][2]), 1);
  EXPECT_EQ(int16_t(games::CellCount[3][3]), 1);
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
}

TEST_F(ChainGameTest, TonesRiseBy50PerPass) {
  StartBoard();
  games::ChainFrequency = 700;
  for (int i = 0; i < 3; ++i) games::ChainBeep();
  EXPECT_EQ(Frequencies(), (std::vector<int>{700, 750, 800}));
  EXPECT_TRUE(Pc().speaker->IsOn());
  // 32740 + 50 would pass the 16-bit maximum, so the frequency stops at 32767 and the second beep
  // leaves it there.
  games::ChainFrequency = 32740;
  games::ChainBeep();
  games::ChainBeep();
  EXPECT_EQ(games::ChainFrequency, 32767);
}

TEST_F(ChainGameTest, AGamePlayedToItsEnd) {
  WriteFile("OVFLUX2.HLP", "Overflux\r\n");
  Players players(Pc(), 'n');
  Pc().keyboard->SetKeySource(&players);
  EXPECT_EQ(RunUntilHalt([] { games::ChainMain(); }), 0);
  // Players is a local object, so the keyboard must let go of it before the test returns.
  Pc().keyboard->SetKeySource(nullptr);
  EXPECT_EQ(Pc().graphics->Height(), 350);
  ASSERT_TRUE(players.first && players.end);
  ExpectPicture(*players.first, "ovflux_first_move.png");
  ExpectPicture(*players.end, "ovflux_end.png");
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 349}, {639, 349}})
    EXPECT_EQ(players.end->At(x, y), 0);
  EXPECT_FALSE(Pc().speaker->IsOn());
}

TEST_F(ChainGameTest, AnyOtherAnswerStartsAnEmptyBoard) {
  WriteFile("OVFLUX2.HLP", "Overflux\r\n");
  Players players(Pc(), 'j');
  Pc().keyboard->SetKeySource(&players);
  EXPECT_THROW(RunUntilHalt([] { games::ChainMain(); }), std::runtime_error);
  Pc().keyboard->SetKeySource(nullptr);
  EXPECT_FALSE(games::StopPlaying);
  // The move limit throws the same exception type, so this count shows that the run got past the
  // question, and did so once.
  EXPECT_EQ(players.answers, 1);
  EXPECT_TRUE(players.newGameOnEmptyBoard);
}

}  // namespace
