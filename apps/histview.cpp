// The history viewer: the search form over the collector's day logs, in the collector's
// working directory. The language variant is the one the program links.
#include "platform/assembly/program.h"
#include "viewer/search_form.h"

int main(int argc, char** argv) {
  return platform::RunProgram(argc, argv, {"HISTVIEW.EXE", true}, viewer::ViewerMainBlock);
}
