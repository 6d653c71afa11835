// The sowing-board game, started from the game menu as "sowari.exe".
// Its text screen shows code page 865, the Nordic page its Danish texts are written in.
#include "games/sowing_game.h"
#include "platform/assembly/program.h"
#include "platform/pascal/cp437.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"SOWARI.EXE", true, {}, platform::kCodePage865},
                              [] { games::SowingMain(); });
}
