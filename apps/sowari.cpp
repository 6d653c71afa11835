// The sowing-board game, started from the game menu as "sowari.exe".
#include "games/sowing_game.h"
#include "platform/assembly/program.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"SOWARI.EXE", true}, [] { games::SowingMain(); });
}
