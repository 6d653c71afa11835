// The code-breaking game, started from the game menu as "kodgt.exe".
// Its text screen shows code page 865, the Nordic page its Danish texts are written in.
#include "games/code_game.h"
#include "platform/assembly/program.h"
#include "platform/pascal/cp437.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{.dosName = "KODGT.EXE",
                                   .codePage = platform::kCodePage865,
                                   .about =
                                       "the code-breaking game of the game menu (F2 there), with "
                                       "its help texts in its working folder",
                                   .readme = "Playing the games"};
  return platform::RunProgram(argc, argv, info, [] { games::CodeGameMain(); });
}
