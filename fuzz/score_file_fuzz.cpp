// "score.dat" of the code-breaking game: read, shown, a new score put in its place and the
// list saved.
#include "fuzz/fuzz_pc.h"
#include "games/code_game.h"
#include "games/text_windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("x x x x");
  fuzz::FuzzPc::WriteFile("score.dat", fuzz::Bytes(data, size));
  pc.Run([] {
    games::InitWindows();
    games::LoadHighScores();
    games::ShowHighScores();
    games::PlayerName = "Fuzz";
    games::NewPoints = 500;
    games::InsertHighScore();
    games::SaveHighScores();
    games::LoadHighScores();
  });
  return 0;
}
