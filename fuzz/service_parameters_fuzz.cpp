// The service parameters ("TrovAL.dat"): read as the search unit reads them, shown in its
// form, and a search with them over a small day log of today.
#include "fuzz/day_log.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/service_start.h"
#include "tools/log_search.h"
#include "tools/service_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Enter F9 x x \"f\" Enter x x Esc Esc Esc Esc");
  fuzz::FuzzPc::WriteFile("TROVAL.DAT", fuzz::Bytes(data, size));
  fuzz::WriteSampleDayLog();
  pc.Run([] {
    fuzz::StartServiceUnits();
    tools::ReadServiceParameters();
    tools::EditSearchParameters(false);
  });
  return 0;
}
