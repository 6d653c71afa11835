// The game menu: starts the games with the F-keys.
// Its text screen shows code page 865, the Nordic page its Danish texts are written in.
#include "games/game_menu.h"
#include "platform/assembly/program.h"
#include "platform/pascal/cp437.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"GAMEMENU.EXE", true, {}, platform::kCodePage865},
                              [] { games::GameMenuMain(); });
}
