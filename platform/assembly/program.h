// The start and end of a program: builds the PC from the settings, runs the program's
// main block, and ends with its exit code, whatever way it ends (a normal end, Halt, a
// run-time error, or a signal from outside), with the exit chain run and the terminal
// restored.
//
// Before anything else the command line is looked at for the words of the host: --help (what
// the program is, the word it takes, where the README says more) and --version (its name and
// the commit it was built from) answer on standard output with exit code 0; any other word
// beginning with -- is one line on standard error and exit code 255. The program's own words
// (FORWINDOWS, KONTOR, NOPLC, FRATAV, X, /S, ...) go to it as they are.
//
// Every setting is checked before the program starts: one that cannot be used is one line
// on standard error (the setting, its value, what is accepted) and exit code 255; so is a PC_
// name that is no setting, with the nearest one. Display: PC_DISPLAY terminal, headless or
// window (a window shows the text screen and graphics); unset, a program with a text screen
// uses the terminal when standard input and output are one, and says in one line on standard
// error why it runs headless when they are not. A terminal must be known by its description
// (TERM) and address the cursor.
//
// A program that keeps its records in the working folder starts only in one it can write; the
// collector also holds the folder's lock for its whole run (an exclusive flock on the folder
// itself, not passed to the programs it starts), so that a second collector there ends at once
// with one line naming the first one's process and exit code 255.
#pragma once

#include <string_view>
#include <vector>

namespace platform {

// A number setting of the program's own code (PC_<name>), checked at start with the rest.
struct ProgramSetting {
  const char* name;
  long min, max;
};

// A setting of the program's own code that takes one of a few words (PC_<name>), checked at
// start with the rest: a value outside them is the problem named, with the words accepted.
// Unset, it is the first word.
struct ProgramChoice {
  const char* name;
  std::vector<std::string_view> words;
  const char* problem;  // "not a plant scenario"
};

struct ProgramInfo {
  const char* dosName;     // the program's file as DOS knows it, e.g. "TROVALD.EXE"
  bool textScreen = true;  // false: a plain DOS program that writes to standard output
  std::vector<ProgramSetting> settings = {};
  int codePage = 437;  // the text screen's code page: 437, or 865 (the games)
  // The program keeps its records in the working folder: one it cannot write is one line on
  // standard error (the folder, the host's reason) and exit code 255 before it starts.
  bool writesWorkFolder = false;
  // One program of this kind per working folder: the folder's lock is held for the run.
  bool locksWorkFolder = false;
  std::vector<ProgramChoice> choices = {};
  // What --help says: what the program is; its command-line words, a line each ("" when it
  // takes none); the README's section on it.
  const char* about = "";
  const char* words = "";
  const char* readme = "";
};

int RunProgram(int argc, char** argv, const ProgramInfo& info, void (*mainBlock)());

// The commit the programs were built from, as the build found it.
extern const char* const kBuildCommit;

}  // namespace platform
