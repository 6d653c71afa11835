// The data collector on the simulated plant. The language variant is the one the program
// links (variant_en.cpp or variant_es.cpp).
#include "cycle/collector_main.h"
#include "platform/pc/pc.h"
#include "platform/pc/program.h"
#include "sim/plant.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"TROVALD.EXE", true}, [] {
    auto plant = sim::InstallPlant(platform::pc());
    cycle::MainBlock();
  });
}
