// The DOS-version reporter: the DOS version on standard output and as the exit code.
#include "platform/assembly/program.h"
#include "tools/dos_version.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{
      .dosName = "DOSVER.EXE",
      .textScreen = false,
      .about =
          "the DOS-version reporter: writes the DOS version the programs see (setting "
          "PC_DOS_VERSION) on standard output and ends with its major number as the exit "
          "code",
      .readme = "Running the collector"};
  return platform::RunProgram(argc, argv, info, [] { tools::ShowDosVersion(); });
}
