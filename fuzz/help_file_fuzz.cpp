// A help file: opened as the programs open theirs, then every topic of its index (the first
// few) shown, scrolled and its index paged through, and a topic the file does not have.
#include <vector>

#include "fuzz/fuzz_pc.h"
#include "help/help_unit.h"
#include "platform/kit/help_windows.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Down PgDn End Up Home F1 Down End Enter PgDn Esc Esc Down F1 PgUp Enter Esc");
  fuzz::FuzzPc::WriteFile(std::string(help::HelpFileName()), fuzz::Bytes(data, size));
  pc.Run([] {
    help::HelpAttributes = help::HelpColors;
    help::OpenHelpFile();
    std::vector<uint16_t> topics;
    for (uint16_t i = 0; i < help::HelpHandle->topics && i < 4; ++i)
      topics.push_back(help::HelpHandle->index[i].number);
    topics.push_back(65535);
    for (uint16_t topic : topics) help::HelpHook(0, nullptr, topic);
  });
  return 0;
}
