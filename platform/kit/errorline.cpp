#include <string>

#include "platform/kit/crt.h"
#include "platform/pc/pc.h"
#include "platform/pc/program.h"

namespace platform {

// The run-time error line goes to the program's text screen at the cursor, as the kit's
// programs showed it; a plain DOS program writes it to standard output.
void WriteRunTimeErrorLine(const std::string& line) {
  if (!HasPc() || pc().Options().errorsToStdout) {
    WriteStandardOutput(line + "\r\n");
    return;
  }
  kit::WriteLn(line);
}

}  // namespace platform
