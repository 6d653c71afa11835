// The chain-reaction game, started from the game menu as "ovflux.exe".
// Its text screen shows code page 865, the Nordic page its Danish texts are written in.
#include "games/chain_game.h"
#include "platform/assembly/program.h"
#include "platform/pascal/cp437.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{.dosName = "OVFLUX.EXE",
                                   .codePage = platform::kCodePage865,
                                   .about =
                                       "the chain-reaction game of the game menu (F5 there), with "
                                       "its help texts in its working folder",
                                   .readme = "Playing the games"};
  return platform::RunProgram(argc, argv, info, [] { games::ChainMain(); });
}
