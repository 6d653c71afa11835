// The service program's reading of a day log: the search over today's day file to the
// output target the first input byte chooses (bits 0-2) with the log columns of the next
// six bytes; bit 7 of the first byte makes the file whole records long.
#include <string>

#include "fuzz/day_log.h"
#include "fuzz/fuzz_pc.h"
#include "fuzz/service_start.h"
#include "tools/log_search.h"
#include "tools/service_main.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size < 7) return 0;
  const std::string file = fuzz::DayFileOf(fuzz::Bytes(data + 7, size - 7), data[0] & 0x80);
  fuzz::FuzzPc pc("x x x \"f\" Enter x x Esc Esc");
  fuzz::FuzzPc::WriteFile(fuzz::TodaysDayFile(), file);
  pc.Run([data] {
    fuzz::StartServiceUnits();
    viewer::SearchCriteriaRecord& p = tools::ServiceParameters;
    p = {};
    p.FromDate = p.ToDate = 0xFFFF;
    p.Spare18 = uint8_t((data[0] & 7) % 6);
    for (int i = 0; i < 6; ++i) p.Spare51[i] = data[1 + i];
    tools::RunLogSearch();
  });
  return 0;
}
