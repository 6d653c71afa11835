// A control-log file: listed, read, every sample's line of every group, the chart of every
// channel, and the page itself walked through with its keys. The first input byte makes the
// file exactly one record long (bit 0) or leaves it as it came.
#include <string>

#include "cycle/pages/control_log_page.h"
#include "fuzz/fuzz_pc.h"
#include "services/config_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::string file(fuzz::Bytes(data + 1, size - 1));
  if (data[0] & 1) file.resize(sizeof(cycle::ControlLogBufferType), '\0');
  fuzz::FuzzPc pc("Enter Tab 2 3 Esc Right Tab 1 Esc Right Right Tab 4 Esc PgDn End Esc Esc");
  fuzz::FuzzPc::WriteFile("CTRLLOG/5.CTL", file);
  for (int k = 1; k <= 6; ++k) {
    services::ComponentConfig& c = services::ConfigRecord.Components[k];
    c.FlowMeasured = c.PressureMeasured = c.Regulated = (data[0] >> k) & 1;
  }
  pc.Run([] {
    for (int32_t n : cycle::ControlLogFileNumbers()) cycle::ControlLogListLine(n);
    static cycle::ControlLogBufferType buffer;
    if (cycle::ReadControlLogFile(5, buffer)) {
      const int rows = cycle::ControlLogRows(buffer);
      for (int g = 0; g < cycle::kControlLogGroups; ++g) {
        const auto group = static_cast<cycle::ControlLogGroup>(g);
        cycle::ControlLogHeading(group);
        for (int s = 0; s < rows; ++s) cycle::ControlLogSampleLine(buffer, s, group);
        const int channels = int(cycle::ControlLogChannels(group).size());
        for (int ch = 1; ch <= channels; ++ch) cycle::DrawControlLogChart(buffer, group, ch, 5, 5);
      }
    }
    cycle::ShowControlLogPage();
  });
  return 0;
}
