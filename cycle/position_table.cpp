#include "cycle/position_table.h"

#include "platform/dos/dos.h"
#include "platform/pc/standin.h"

namespace cycle {

bool DriveExists(char drive) {
  platform::StandIn("DriveExists");
  using namespace platform::dos;
  uint8_t current = GetCurrentDrive();
  char upper = drive >= 'a' && drive <= 'z' ? static_cast<char>(drive - 32) : drive;
  if (upper >= 'A' && upper <= 'Z') SetCurrentDrive(static_cast<uint8_t>(upper - 'A'));
  bool result = static_cast<char>('A' + GetCurrentDrive()) == drive;
  SetCurrentDrive(current);
  return result;
}

}  // namespace cycle
