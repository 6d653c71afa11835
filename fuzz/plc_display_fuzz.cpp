// The PLC display definitions ("SideConf.dat") with a receive buffer from the PLC: the
// values decoded by their codings and every row of the PLC page.
#include <algorithm>

#include "cycle/pages/plc_page.h"
#include "fuzz/fuzz_pc.h"
#include "machine/plc_values.h"
#include "machine/serial_link.h"
#include "services/data_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr std::size_t kDefinitions = sizeof(services::PlcDisplayDefinitionTable);
  std::string_view bytes = fuzz::Bytes(data, size);
  fuzz::FuzzPc pc("Esc Esc");
  fuzz::FuzzPc::WriteFile("SIDECONF.DAT", bytes.substr(0, kDefinitions));
  pc.Run([bytes] {
    services::ReadSideConfigFile();
    std::string_view plc = bytes.size() > kDefinitions ? bytes.substr(kDefinitions) : "";
    for (std::size_t i = 0; i < 64; ++i)
      machine::PlcReceiveBuffer[int(i)] = i < plc.size() ? uint8_t(plc[i]) : 0;
    machine::DecodePlcDisplayValues();
    for (int i = 1; i <= 11; ++i) cycle::PlcPageCellsOf(i);
  });
  return 0;
}
