// The service and test program, in the collector's working directory: alone, or started
// by the collector with a command-line word over its screen. The language variant is the
// one the program links.
#include "platform/assembly/program.h"
#include "tools/service_main.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{
      .dosName = "SERVTEST.EXE",
      .about =
          "the service and test program: searches the day logs, prints profiles, edits the "
          "shift times, copies the day files to a drive and shows the disk status, in the "
          "collector's working folder",
      .words =
          "  any word (FRATAV, X, /S, ...)  runs it over the screen of the program that\n"
          "                                 started it\n"
          "  no word                        runs it alone, in a frame window of its own",
      .readme = "Running the service program"};
  return platform::RunProgram(argc, argv, info, tools::ServiceMainBody);
}
