// The chain-reaction game, started from the game menu as "ovflux.exe".
#include "games/chain_game.h"
#include "platform/assembly/program.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"OVFLUX.EXE", true}, [] { games::ChainMain(); });
}
