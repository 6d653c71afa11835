// The game menu: starts the games with the F-keys.
// Its text screen shows code page 865, the Nordic page its Danish texts are written in.
#include "games/game_menu.h"
#include "platform/assembly/program.h"
#include "platform/pascal/cp437.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{.dosName = "GAMEMENU.EXE",
                                   .codePage = platform::kCodePage865,
                                   .about =
                                       "the game menu: F2 to F5 start the games, F9 leaves, with "
                                       "its help texts in its working folder",
                                   .readme = "Playing the games"};
  return platform::RunProgram(argc, argv, info, [] { games::GameMenuMain(); });
}
