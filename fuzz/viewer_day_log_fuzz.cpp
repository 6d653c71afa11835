// The viewer's reading of a day log: the deviation run over today's day file, for the
// measured value the first input byte chooses, with its lines, a curve and the print-out.
// Bit 7 of that byte makes the file whole records long, as the selection wants it.
#include <string>

#include "fuzz/day_log.h"
#include "fuzz/fuzz_pc.h"
#include "viewer/search_form.h"
#include "viewer/standard_distribution.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string file = fuzz::DayFileOf(fuzz::Bytes(data + 1, size - 1), data[0] & 0x80);
  fuzz::FuzzPc pc("L 5 P Esc", {{"GRAPH_DUMP", ""}});
  fuzz::FuzzPc::WriteFile(fuzz::TodaysDayFile(), file);
  pc.Run([data] {
    viewer::ResetCriteria();
    viewer::SearchCriteria.FromDate = viewer::SearchCriteria.ToDate = 0xFFFF;
    viewer::SearchCriteria.Component = uint8_t((data[0] & 0x7F) % viewer::kComponentCount);
    viewer::RunStandardDistribution();
  });
  return 0;
}
