#include "tools/dos_version.h"

#include <string>

#include "platform/dos/dos.h"
#include "platform/pascal/runtime.h"

namespace tools {

void ShowDosVersion() {
  // DOS gives the major version in the low byte and the minor one in the high byte; both
  // are written as plain numbers, so DOS 4.01 reads 4.1.
  uint16_t version = platform::dos::DosVersion();
  int major = version & 0xFF;
  int minor = version >> 8;
  platform::dos::WriteStandardOutput("This is DOS version " + std::to_string(major) + "." +
                                     std::to_string(minor) + "\r\n");
  platform::Halt(major);
}

}  // namespace tools
