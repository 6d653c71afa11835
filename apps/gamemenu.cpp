// The game menu: starts the games with the F-keys.
#include "games/game_menu.h"
#include "platform/assembly/program.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"GAMEMENU.EXE", true}, [] { games::GameMenuMain(); });
}
