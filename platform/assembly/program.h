// The start and end of a program: builds the PC from the settings, runs the program's
// main block, and ends with its exit code, whatever way it ends (a normal end, Halt, a
// run-time error, or a signal from outside), with the exit chain run and the terminal
// restored.
//
// Every setting is checked before the program starts: one that cannot be used is one line
// on standard error (the setting, its value, what is accepted) and exit code 255. Display:
// PC_DISPLAY terminal, headless or window (a window shows the text screen and graphics); unset, a
// program with a text screen uses the terminal when standard input and output are one, and says in
// one line on standard error why it runs headless when they are not. A terminal must be known by
// its description (TERM) and address the cursor.
#pragma once

#include <vector>

namespace platform {

// A number setting of the program's own code (PC_<name>), checked at start with the rest.
struct ProgramSetting {
  const char* name;
  long min, max;
};

struct ProgramInfo {
  const char* dosName;     // the program's file as DOS knows it, e.g. "TROVALD.EXE"
  bool textScreen = true;  // false: a plain DOS program that writes to standard output
  std::vector<ProgramSetting> settings = {};
  int codePage = 437;  // the text screen's code page: 437, or 865 (the games)
  // The program keeps its records in the working folder: one it cannot write is one line on
  // standard error (the folder, the host's reason) and exit code 255 before it starts.
  bool writesWorkFolder = false;
};

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)());

}  // namespace platform
