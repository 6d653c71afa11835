/*
 * Copies the table of help files to disk, byte for byte.
 */
#include "apps/help_files.h"

#include "platform/dos/dos.h"

namespace apps {

void WriteHelpFiles() {
  namespace dos = platform::dos;
  for (int i = 0; i < kHelpFileCount; ++i) {
    dos::File f;
    dos::Assign(f, kHelpFiles[i].name);
    dos::Rewrite(f, 1);
    dos::BlockWrite(f, kHelpFiles[i].bytes.data(), uint32_t(kHelpFiles[i].bytes.size()));
    dos::Close(f);
  }
  // Reading the result resets it, so no error lingers for later calls.
  dos::IOResult();
}

}  // namespace apps
