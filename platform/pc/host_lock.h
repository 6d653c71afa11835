// Exclusive locks between programs on the host: an flock on an open descriptor (a working
// folder, a serial device), held until every descriptor of that open is closed, so that a
// program that dies lets go of it at once and nothing is left behind on the disk.
#pragma once

#include <string>

namespace platform {

// Takes the exclusive lock of the open descriptor without waiting. False when another open
// of the same file or folder holds it; `holder` is then "process <pid>" of the program that
// took it, or "" when the host does not say. True also where the host keeps no such locks
// (a file system without them): the program runs unguarded, as it always could.
bool LockExclusive(int fd, std::string& holder);

}  // namespace platform
