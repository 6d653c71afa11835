// The menu's "Show diskstatus": size, free room and use of drives C: and D: (and A: or B:
// when they are mapped); on C: the files of the working folder's tree, which the overview
// then shows, the day files with their total size and the first and last day, and whether
// the control log holds its hundred files of one record each.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tools {

void DiskStatusInit();
void ShowDiskStatus();
// The lines the window shows (the file count is taken as they are made).
std::vector<std::string> DiskStatusLines();

}  // namespace tools
