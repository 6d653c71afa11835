/*
 * Runs the DOS version display under the shared program runner.
 */
#include "platform/assembly/program.h"
#include "tools/dos_version.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"DOSVER.EXE", false}, [] { tools::ShowDosVersion(); });
}
