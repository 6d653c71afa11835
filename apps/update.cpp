// The install and update tool: run in the collector's working directory, it makes what the
// collector, the viewer and the robot backup expect to find there.
#include "platform/assembly/program.h"
#include "tools/updater.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{
      .dosName = "UPDATE.EXE",
      .writesWorkFolder = true,
      .about =
          "the install and update tool: makes in its working folder what the collector, "
          "the viewer and the robot backup expect there (the twenty mould files, the 100 "
          "control-log files, the folders LOG and ROBOT) and says what it made",
      .readme = "Files in the working directory"};
  return platform::RunProgram(argc, argv, info, [] { tools::UpdaterMain(); });
}
