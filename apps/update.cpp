// The install and update tool: run in the collector's working directory, it makes what the
// collector, the viewer and the robot backup expect to find there.
#include "platform/assembly/program.h"
#include "tools/updater.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {.dosName = "UPDATE.EXE", .writesWorkFolder = true},
                              [] { tools::UpdaterMain(); });
}
