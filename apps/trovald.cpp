// The data collector on the simulated plant. The language variant is the one the program
// links (variant_en.cpp or variant_es.cpp). A working directory that holds none of the
// collector's data files gets the simulated plant's configuration and moulds first (setting
// PC_SAMPLE_DATA=0: not). The plant runs the scenario of PC_PLANT (sim/plant_scenario.h).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/assembly/program.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"
#include "sim/plant_scenario.h"

namespace {
std::string plantScenario;
}

int main(int argc, char** argv) {
  const char* scenario = std::getenv("PC_PLANT");
  plantScenario = scenario != nullptr ? scenario : "cycles";
  if (!sim::IsPlantScenario(plantScenario)) {
    std::fprintf(stderr, "TROVALD.EXE: PC_PLANT=\"%s\": not a plant scenario; accepted: %s\n",
                 plantScenario.c_str(), std::string(sim::kPlantScenarios).c_str());
    return 255;
  }
  // The program's own settings: the scrambling constant of "Bruger.dat" and the sample data.
  const platform::ProgramInfo info{.dosName = "TROVALD.EXE",
                                   .settings = {{"USER_FILE_KEY", 0, 255}, {"SAMPLE_DATA", 0, 1}},
                                   .writesWorkFolder = true};
  return platform::RunProgram(argc, argv, info, [] {
    auto plant = sim::InstallPlant(platform::pc());
    // The heads make the flows the DAC boards ask for, so the regulation has a loop to close.
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    if (apps::SampleWorkDirWanted()) apps::FillSampleWorkDir();
    sim::StartPlantScenario(*plant, plantScenario);
    cycle::MainBlock();
  });
}
