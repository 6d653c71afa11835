// The data collector on the simulated plant. The language variant is the one the program
// links (variant_en.cpp or variant_es.cpp). A working directory without "Config.dat" gets
// the simulated plant's configuration and moulds first (setting PC_SAMPLE_DATA=0: not).
#include "apps/sample_workdir.h"
#include "cycle/collector_main.h"
#include "platform/assembly/program.h"
#include "platform/pc/pc.h"
#include "sim/plant.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"TROVALD.EXE", true}, [] {
    auto plant = sim::InstallPlant(platform::pc());
    // The heads make the flows the DAC boards ask for, so the regulation has a loop to close.
    plant->dosingMachine.UseFlowSource(&plant->dacBoards);
    if (apps::SampleWorkDirWanted()) apps::FillSampleWorkDir();
    cycle::MainBlock();
  });
}
