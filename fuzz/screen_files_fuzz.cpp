// The screen files of a cycle's shots ("D:1.SCR" to "D:3.SCR"): the input cut into three,
// each loaded onto the text screen and printed at the end of a three-shot cycle.
#include <string>

#include "cycle/cycle_variables.h"
#include "cycle/printer_output.h"
#include "fuzz/fuzz_pc.h"
#include "services/config_records.h"
#include "services/log_files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  fuzz::FuzzPc pc("Esc Esc Esc");
  std::string_view bytes = fuzz::Bytes(data, size);
  const std::size_t third = bytes.size() / 3;
  for (int shot = 1; shot <= 3; ++shot)
    fuzz::FuzzPc::WriteFile("D/" + std::to_string(shot) + ".SCR",
                            bytes.substr((shot - 1) * third, shot < 3 ? third : std::string::npos));
  services::ConfigRecord.MultiShotMoulds = 1;
  cycle::CurrentShot = 3;
  pc.Run([] {
    services::LoadScreenFromFile("D:2.SCR");
    cycle::PrintSavedScreens();
  });
  return 0;
}
