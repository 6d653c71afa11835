#include "games/sowing_game.h"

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

// Each side plays its first non-empty pit.
std::string FirstNonEmptyPit() {
  for (int pit = 1; pit <= 6; ++pit)
    if (games::SowingBoard[pit][games::CurrentSowingPlayer] != 0)
      return std::string(1, static_cast<char>('0' + pit));
  return "";
}

class SowingGameTest : public testsupport::PcTest {
 protected:
  void StartBoard() {
    testsupport::StartGraphics();
    games::DrawSowingBoard();
    games::CurrentSowingPlayer = 1;
  }
  // Side 1's pits 1..7, then side 2's.
  void Set(const std::vector<int>& counts) {
    for (int i = 0; i < 14; ++i)
      games::SowingBoard[i % 7 + 1][i / 7 + 1] = static_cast<int16_t>(counts[i]);
  }
  std::vector<int> Get() {
    std::vector<int> out;
    for (int i = 0; i < 14; ++i) out.push_back(games::SowingBoard[i % 7 + 1][i / 7 + 1]);
    return out;
  }
};

TEST_F(SowingGameTest, SowSeedsTable) {
  struct Case {
    std::vector<int> before;
    int pit;
    std::vector<int> after;
    bool extra;
  };
  const Case cases[] = {
      // 13 seeds: once around, past the opponent's store, the last into the emptied pit:
      // it captures the opposite pit (side 2's pit 5, holding 4 by then).
      {{0, 13, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0},
       2,
       {1, 0, 1, 1, 1, 1, 1 + 1 + 4, 1, 1, 1, 1, 0, 1, 0},
       false},
      // The last seed into the own store: another move.
      {{0, 0, 0, 0, 2, 0, 0, 3, 3, 3, 3, 3, 3, 0},
       5,
       {0, 0, 0, 0, 0, 1, 1, 3, 3, 3, 3, 3, 3, 0},
       true},
      // An own empty pit facing an empty pit: the one seed still goes to the store.
      {{1, 0, 0, 0, 0, 0, 0, 3, 3, 3, 3, 0, 3, 0},
       1,
       {0, 0, 0, 0, 0, 0, 1, 3, 3, 3, 3, 0, 3, 0},
       false},
      // The last seed on the opponent's side ends the move.
      {{0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0},
       6,
       {0, 0, 0, 0, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0},
       false},
  };
  for (const Case& c : cases) {
    StartBoard();
    Set(c.before);
    games::ChosenPit = static_cast<int16_t>(c.pit);
    games::SowSeeds();
    EXPECT_EQ(Get(), c.after) << c.pit;
    EXPECT_EQ(games::ExtraTurn, c.extra) << c.pit;
  }
}

TEST_F(SowingGameTest, RefusedKeysChangeNothingButThePrompt) {
  Restart({{"KEYS", "0 7 a 2 4"}});
  StartBoard();
  games::SowingBoard[2][1] = 0;
  games::ReadPitChoice();
  EXPECT_EQ(games::ChosenPit, 4);
  EXPECT_TRUE(Pc().keyboard->Waiting().empty());
  // Alt+M gives 0 and then scan code 32h, which reads as pit 2.
  Restart({{"KEYS", "Alt-M"}});
  StartBoard();
  games::ReadPitChoice();
  EXPECT_EQ(games::ChosenPit, 2);
}

TEST_F(SowingGameTest, EqualStoresMakeRedTheWinner) {
  StartBoard();
  Set({0, 0, 0, 0, 0, 0, 18, 0, 0, 0, 0, 0, 0, 18});
  games::ShowSowingWinner();
  EXPECT_EQ(graph::GetPixel(176, 210), 12);
}

TEST_F(SowingGameTest, AGamePlayedToItsEnd) {
  WriteFile("SOWARI.HLP", "Sowari\r\n");
  BoardPlayers players(Pc(), FirstNonEmptyPit, 300);
  Pc().keyboard->SetKeySource(&players);
  EXPECT_EQ(RunUntilHalt([] { games::SowingMain(); }), 0);
  Pc().keyboard->SetKeySource(nullptr);
  ASSERT_TRUE(players.first && players.end);
  ExpectPicture(*players.first, "sowari_first_move.png");
  ExpectPicture(*players.end, "sowari_end.png");
  EXPECT_EQ(players.first->At(300, 200), 1);  // the board is blue
  for (auto [x, y] : {std::pair{0, 0}, {639, 0}, {0, 349}, {639, 349}})
    EXPECT_EQ(players.first->At(x, y), 0);
  EXPECT_EQ(players.first->At(630, 200), 0);  // no fill leaked past the board
  // The strip along the board's back edge is striped blue: thin lines rising to the right,
  // every 8 pixels.
  for (int y = 90; y <= 103; ++y)
    for (int x = 130; x <= 480; ++x)
      ASSERT_EQ(players.first->At(x, y), (x + y) % 8 == 7 ? 1 : 0) << x << "," << y;
  int seeds = 0;
  for (int side = 1; side <= 2; ++side)
    for (int pit = 1; pit <= 7; ++pit) seeds += games::SowingBoard[pit][side];
  EXPECT_EQ(seeds, 36);
}

}  // namespace
