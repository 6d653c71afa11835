// "ErrText.dat": the collector's look-up of a text by its number, and the service program's
// table of every text with its pick-list lines.
#include "fuzz/fuzz_pc.h"
#include "help/pick_items.h"
#include "platform/pascal/pstring.h"
#include "services/data_files.h"
#include "tools/service_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Esc Esc Esc");
  fuzz::FuzzPc::WriteFile("ERRTEXT.DAT", fuzz::Bytes(data, size));
  pc.Run([] {
    for (uint8_t number : {1, 7, 255}) {
      bool found = false;
      platform::PString<255> text;
      services::LookupErrorText(found, text, number);
    }
  });
  pc.Run([] {
    if (!tools::LoadErrorTextTable()) return;
    for (uint16_t line = 0; line < help::kErrorTextLines; ++line) help::TextItem(line);
  });
  return 0;
}
