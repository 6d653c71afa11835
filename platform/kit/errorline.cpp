#include <string>

#include "platform/pc/pc.h"
#include "platform/pc/program.h"

namespace platform {

// The run-time error line goes to the program's text screen; a plain DOS program writes
// it to standard output. (The text screen part comes with the kit.)
void WriteRunTimeErrorLine(const std::string& line) {
  WriteStandardOutput(line + "\r\n");
}

}  // namespace platform
