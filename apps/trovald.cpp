// The data collector on the simulated plant. The language variant is the one the program
// links (variant_en.cpp or variant_es.cpp). A working directory that holds none of the
// collector's data files gets the simulated plant's configuration and moulds first (setting
// PC_SAMPLE_DATA=0: not). The plant runs the scenario of PC_PLANT (sim/plant_scenario.h).
// One collector runs in a working folder: a second one there ends at once.
#include <iterator>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/assembly/program.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "sim/plant_scenario.h"

int main(int argc, char** argv) {
  // The program's own settings: the scrambling constant of "Bruger.dat", the sample data and
  // the plant's scenario.
  const platform::ProgramInfo info{
      .dosName = "TROVALD.EXE",
      .settings = {{"USER_FILE_KEY", 0, 255}, {"SAMPLE_DATA", 0, 1}},
      .writesWorkFolder = true,
      .locksWorkFolder = true,
      .choices = {{"PLANT",
                   {std::begin(sim::kPlantScenarios), std::end(sim::kPlantScenarios)},
                   "not a plant scenario"}},
      .about =
          "the data collector of the two-head dosing machine: runs every mould cycle, "
          "supervises each shot and logs it, here on the simulated plant, in its working "
          "folder (the first start in an empty one writes the plant's sample data)",
      .words =
          "  FORWINDOWS  no interrupt, early serial or DAC set-up at the start\n"
          "  KONTOR      as FORWINDOWS, and no strobe is seen and no flow-counter card read\n"
          "  NOPLC       the PLC on COM2 even where the configuration names COM1",
      .readme = "Running the collector"};
  return platform::RunProgram(argc, argv, info, [] {
    auto plant = sim::InstallPlant(platform::pc());
    // The heads make the flows the DAC boards ask for, so the regulation has a loop to close.
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    if (apps::SampleWorkDirWanted()) apps::FillSampleWorkDir();
    sim::StartPlantScenario(*plant, platform::pc().Setting("PLANT", sim::kPlantScenarios[0]));
    cycle::MainBlock();
  });
}
