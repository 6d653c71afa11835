/*
 * Writes each built-in help file in table order and stops at the first failure, leaving the
 * earlier ones on disk.
 */
#include "apps/help_files.h"

#include "platform/dos/dos.h"

namespace apps {

int WriteHelpFiles(std::string* failedFile) {
  namespace dos = platform::dos;
  dos::QuietIO quiet;
  for (int i = 0; i < kHelpFileCount; ++i) {
    dos::File f;
    dos::Assign(f, kHelpFiles[i].name);
    dos::Rewrite(f, 1);
    dos::BlockWrite(f, kHelpFiles[i].bytes.data(), uint32_t(kHelpFiles[i].bytes.size()));
    dos::Close(f);
    // One check after Close covers the open, the write and the close.
    if (int error = dos::IOResult()) {
      if (failedFile) *failedFile = std::string(kHelpFiles[i].name);
      return error;
    }
  }
  return 0;
}

}  // namespace apps
