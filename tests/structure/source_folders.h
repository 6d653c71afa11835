// The folders of the tree the structure tests read: the platform, the simulated plant and the
// system folders (apps/, the tests, the benchmarks and the fuzz targets are exempt).
#pragma once

namespace structure {

inline constexpr const char* kSourceFolders[] = {
    "platform", "sim", "services", "machine", "cycle", "help", "viewer", "tools", "robot", "games"};

}  // namespace structure
