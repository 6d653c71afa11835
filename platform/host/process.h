// The host's side of a running program: its environment, its process and folders, the
// programs it starts and waits for, and the signals that come to it from outside.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace platform::host {

// A setting of the environment; "" when it is not set. False when it is not set (an empty
// value is set).
std::string Environment(const char* name);
bool Environment(const char* name, std::string& value);
// Every NAME=value entry of the environment, in its order.
std::vector<std::string> EnvironmentEntries();

// The program's own process, its current folder ("" when the host does not say), and the
// folder of its program file ("" when the host does not say).
int ProcessId();
std::string CurrentFolder();
std::string OwnProgramFolder();
bool IsRunnable(const std::string& path);  // a file this program may start
bool IsTerminal(int fd);
// Writes all the bytes to standard output, as far as it takes them.
void WriteStandardOutput(const void* p, std::size_t size);

// A program to start: its file, the words after its name, the folder it starts in ("" this
// program's own), and what its environment has different from this program's.
struct ProgramStart {
  std::string path;
  std::vector<std::string> words;
  std::string folder;
  bool inputFromNothing = false;  // standard input reads nothing (/dev/null)
  std::vector<std::pair<std::string, std::string>> set;
  std::vector<std::string> unset;
};
// Starts the program and waits for its end; Ctrl-C and Ctrl-\ typed meanwhile go to it alone.
// False when it could not be started; else `status` is its exit code, or 100h plus the
// signal that ended it.
bool StartAndWait(const ProgramStart& start, int& status);

// The signals that end a program from outside (SIGTERM, SIGHUP, SIGINT sent to it) are kept
// from their arrival until the main loop takes them, so that the program ends from a clock
// step through its exit chain.
void CatchEndingSignals();
// The signal that came (its number), or 0; taken once.
int TakeEndingSignal();
// Ends the program as a SIGTERM from outside would (a window closed).
void RequestEnd();

// A change of the terminal's size (SIGWINCH), kept until taken, while watched.
void WatchResize(bool on);
bool ResizePending();
bool TakeResize();

}  // namespace platform::host
