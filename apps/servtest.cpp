// The service and test program, in the collector's working directory: alone, or started
// by the collector with a command-line word over its screen. The language variant is the
// one the program links.
#include "platform/assembly/program.h"
#include "tools/service_main.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"SERVTEST.EXE", true}, tools::ServiceMainBody);
}
