// The code-breaking game, started from the game menu as "kodgt.exe".
#include "games/code_game.h"
#include "platform/assembly/program.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"KODGT.EXE", true}, [] { games::CodeGameMain(); });
}
