// The start and end of a program: builds the PC from the settings, runs the program's
// main block, and ends with its exit code, whatever way it ends (a normal end, Halt, a
// run-time error, or a signal from outside), with the exit chain run and the terminal
// restored.
#pragma once

namespace platform {

struct ProgramInfo {
  const char* dosName;     // the program's file as DOS knows it, e.g. "TROVALD.EXE"
  bool textScreen = true;  // false: a plain DOS program that writes to standard output
};

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)());

}  // namespace platform
