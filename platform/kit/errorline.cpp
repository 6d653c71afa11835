/*
 * Picks the destination when the error line is written, not when the hook is installed: DOS output
 * needs its own CR LF, WriteLn does not.
 */
#include "platform/kit/errorline.h"

#include <string>

#include "platform/dos/dos.h"
#include "platform/kit/crt.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace platform::kit {

namespace {
void WriteRunTimeErrorLine(const std::string& line) {
  if (!HasPc() || pc().Options().errorsToStdout) {
    dos::WriteStandardOutput(line + "\r\n");
    return;
  }
  WriteLn(line);
}
}  // namespace

void InstallRunTimeErrorLine() {
  SetRunTimeErrorLineWriter(WriteRunTimeErrorLine);
}

}  // namespace platform::kit
