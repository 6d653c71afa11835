// The history viewer: the search form over the collector's day logs, in the collector's
// working directory. The language variant is the one the program links.
#include "platform/assembly/program.h"
#include "viewer/search_form.h"

int main(int argc, char** argv) {
  const platform::ProgramInfo info{
      .dosName = "HISTVIEW.EXE",
      .about =
          "the history viewer: searches the collector's day logs in its working folder and "
          "shows the deviation statistics of a measured value (F9), edits the shift times "
          "(F8); Esc leaves",
      .readme = "Running the history viewer"};
  return platform::RunProgram(argc, argv, info, viewer::ViewerMainBlock);
}
