// The robot program backup: copies the programs of the robot controller (1 to 30, each two
// banks of 3998 bytes) to files in the folder "robot" and back over the COM1 link
// (robot_link.h). A menu in a framed window (screen columns 1 to 70, rows 1 to 15) offers
// four operations: back up all 30 programs to "robot\backup<n>.rbb", restore them all, save
// one program under a name ("robot\<name>.rbp"), and restore one named file, chosen in the
// file picker, into any program number. A program whose transfer failed (robot_link.h) is
// not saved, and the end of a run lists the programs it could not save or restore.
//
// Program file (.rbb and .rbp alike): one record of 12288 bytes, the program image byte for
// byte, 4096 rows of three bytes:
//   offset 3k       byte k of bank 0 (the robot's bank 1)
//   offset 3k + 1   byte k of bank 1 (the robot's bank 2)
//   offset 3k + 2   third column: never transferred
// Rows 3998 to 4095 (offsets 11994 to 12287) are never transferred either. What the link
// does not carry keeps what the last file load put there (zero before any load) and goes
// into every file saved.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace robot {

inline constexpr int kImageBytes = 12288;
using ProgramImage = std::array<uint8_t, kImageBytes>;

// The image of one program, zero at start.
extern ProgramImage& RobotProgramImage;
// Set by LoadProgramImage: the file could not be opened, or is shorter than one image.
extern bool& LoadFailed;

// The program: start-up, the menu until '9' or Esc, 'Q' to the robot, exit code 0.
[[noreturn]] void RobotBackupMain();
// Exit procedure: the previous one goes back and the main window, when it was made, goes
// (the screen beneath it comes back).
void RobotExitProc();
// Reads the first 12288 bytes of the file into the image; LoadFailed when it cannot be
// opened or is shorter, and then the image is left as it was.
void LoadProgramImage(std::string_view name);
// Writes the image as the named file, a save that replaces the whole file: on any failure
// "Disk fail" shows for 2 s, the previous file stays and no partial file is left (false).
bool SaveProgramImage(std::string_view name);

}  // namespace robot
