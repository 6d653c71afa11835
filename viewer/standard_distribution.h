// The deviation run started with F9 on the search form: the day files of the range, the
// deviation statistics and the histogram of the chosen value.
#pragma once

namespace viewer {

// Runs the statistics over the selected day files and returns to the form.
void RunStandardDistribution();

}  // namespace viewer
