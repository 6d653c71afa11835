// The disc-turning game, started from the game menu as "brunvik.exe".
#include "games/grid_game.h"
#include "platform/assembly/program.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"BRUNVIK.EXE", true}, [] { games::GridMain(); });
}
