// A robot program file: loaded into the program image, which must then hold the file's
// first image of bytes, saved under another name and loaded back unchanged.
#include <cstdlib>
#include <cstring>

#include "fuzz/fuzz_pc.h"
#include "robot/robot_backup.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Esc");
  fuzz::FuzzPc::WriteFile("robot/backup1.rbb", fuzz::Bytes(data, size));
  pc.Run([data, size] {
    robot::LoadProgramImage("robot\\backup1.rbb");
    const bool whole = size >= std::size_t(robot::kImageBytes);
    if (robot::LoadFailed == whole) std::abort();
    if (whole && std::memcmp(robot::RobotProgramImage.data(), data, robot::kImageBytes) != 0)
      std::abort();
    const robot::ProgramImage loaded = robot::RobotProgramImage;
    robot::SaveProgramImage("robot\\copy.rbp");
    robot::RobotProgramImage.fill(0);
    robot::LoadProgramImage("robot\\copy.rbp");
    if (robot::LoadFailed || robot::RobotProgramImage != loaded) std::abort();
  });
  return 0;
}
