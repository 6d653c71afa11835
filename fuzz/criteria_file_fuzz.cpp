// The viewer's search criteria ("NormalP.dat"): the viewer started on them, their form
// shown, and the deviation run they choose over a small day log of today.
#include <string>

#include "apps/help_files.h"
#include "fuzz/day_log.h"
#include "fuzz/fuzz_pc.h"
#include "viewer/search_form.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Enter F9 +1s Esc Esc Esc Esc", {{"GRAPH_DUMP", ""}});
  fuzz::FuzzPc::WriteFile("NORMALP.DAT", fuzz::Bytes(data, size));
  fuzz::FuzzPc::WriteFile("SKIFTEH.DAT", std::string(32, '\0'));
  fuzz::WriteSampleDayLog();
  pc.Run([] {
    apps::WriteHelpFiles();
    viewer::ViewerMainBlock();
  });
  return 0;
}
