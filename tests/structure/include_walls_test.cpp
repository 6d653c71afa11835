// The walls between the folders, read from the #include lines of the tree: the platform
// includes no system folder, no system folder includes the simulated plant, the plant
// includes no system folder, and the platform's own folders include each other without a
// cycle; the games include none of the collector's folders, and the viewer takes from the
// collector's own folder only the shot log record. The programs' folder apps/ and the tests
// are exempt. The build is read too, from the CMake files: no library links one that links
// it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "tests/structure/source_folders.h"

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kSystemFolders = {"services", "machine", "cycle", "help",
                                              "viewer",   "tools",   "robot", "games"};
// The folders built into the collector's library.
const std::set<std::string> kCollectorFolders = {"services", "machine", "cycle", "help"};
// What the viewer may take from the collector's own folder.
const std::string kShotLogRecord = "cycle/shot_log_record.h";

struct Include {
  std::string from;  // file, relative to the source root
  std::string to;    // included path as written
  int line;
};

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  for (const char* top : structure::kSourceFolders) {
    if (!fs::exists(root / top)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      std::string ext = entry.path().extension().string();
      if (ext != ".h" && ext != ".cpp") continue;
      std::ifstream in(entry.path());
      std::string text;
      int number = 0;
      while (std::getline(in, text)) {
        ++number;
        std::smatch m;
        if (std::regex_search(text, m, kInclude))
          out.push_back({fs::relative(entry.path(), root).generic_string(), m[1], number});
      }
    }
  }
  return out;
}

// "platform/pc/bus.h" -> "platform"; the folder under platform/ -> "pc" ("" for its root).
std::string Top(const std::string& path) {
  return path.substr(0, path.find('/'));
}
std::string PlatformRoom(const std::string& path) {
  std::string rest = path.substr(path.find('/') + 1);
  std::size_t slash = rest.find('/');
  return slash == std::string::npos ? "" : rest.substr(0, slash);
}

// Every include that breaks a wall, as "file:line includes path".
std::vector<std::string> WallBreaches(const std::vector<Include>& includes) {
  std::vector<std::string> out;
  for (const Include& i : includes) {
    std::string from = Top(i.from), to = Top(i.to);
    bool breach = (from == "platform" && kSystemFolders.count(to)) ||
                  (kSystemFolders.count(from) && to == "sim") ||
                  (from == "sim" && kSystemFolders.count(to)) ||
                  (from == "games" && kCollectorFolders.count(to)) ||
                  (from == "viewer" && to == "cycle" && i.to != kShotLogRecord);
    if (breach) out.push_back(i.from + ":" + std::to_string(i.line) + " includes " + i.to);
  }
  return out;
}

// A cycle in a graph of arrows, as "a -> b -> ... -> a"; empty when there is none.
std::string FindCycle(const std::map<std::string, std::set<std::string>>& arrows) {
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string found;
  std::function<bool(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    path.push_back(n);
    auto out = arrows.find(n);
    if (out != arrows.end())
      for (const std::string& m : out->second) {
        if (state[m] == 1) {
          for (auto it = std::find(path.begin(), path.end(), m); it != path.end(); ++it)
            found += (it->empty() ? "(root)" : *it) + " -> ";
          found += m.empty() ? "(root)" : m;
          return true;
        }
        if (state[m] == 0 && visit(m)) return true;
      }
    path.pop_back();
    state[n] = 2;
    return false;
  };
  for (const auto& [n, _] : arrows)
    if (state[n] == 0 && visit(n)) break;
  return found;
}

// A cycle among the platform's folders; empty when there is none.
std::string PlatformCycle(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> arrows;
  for (const Include& i : includes) {
    if (Top(i.from) != "platform" || Top(i.to) != "platform") continue;
    std::string a = PlatformRoom(i.from), b = PlatformRoom(i.to);
    if (a != b) arrows[a].insert(b);
  }
  return FindCycle(arrows);
}

// The commands of a CMake file as their name and words, comments left out; a command may run
// over several lines.
std::vector<std::vector<std::string>> CMakeCommands(const std::string& text) {
  std::string plain;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) plain += line.substr(0, line.find('#')) + " ";
  static const std::regex kCommand(R"(([A-Za-z_][A-Za-z0-9_]*)\s*\(([^()]*)\))");
  std::vector<std::vector<std::string>> out;
  for (auto it = std::sregex_iterator(plain.begin(), plain.end(), kCommand);
       it != std::sregex_iterator(); ++it) {
    std::vector<std::string> words = {(*it)[1]};
    std::istringstream args((*it)[2].str());
    for (std::string w; args >> w;) words.push_back(w);
    out.push_back(words);
  }
  return out;
}

// The libraries the CMake files build and what each links, from add_library, folder_lib
// (name, folder, links) and target_link_libraries; only arrows between libraries count.
std::map<std::string, std::set<std::string>> LibraryLinks(const std::vector<std::string>& files) {
  std::set<std::string> libraries;
  std::map<std::string, std::set<std::string>> links;
  for (const std::string& text : files)
    for (const auto& c : CMakeCommands(text)) {
      if (c.size() < 2) continue;
      if (c[0] == "add_library" || c[0] == "folder_lib") libraries.insert(c[1]);
      std::size_t first = c[0] == "target_link_libraries" ? 2 : c[0] == "folder_lib" ? 3 : 0;
      for (std::size_t w = first; first != 0 && w < c.size(); ++w)
        if (c[w] != "PUBLIC" && c[w] != "PRIVATE" && c[w] != "INTERFACE") links[c[1]].insert(c[w]);
    }
  std::map<std::string, std::set<std::string>> arrows;
  for (const auto& [from, tos] : links)
    if (libraries.count(from))
      for (const std::string& to : tos)
        if (libraries.count(to)) arrows[from].insert(to);
  return arrows;
}

std::vector<std::string> ReadCMakeFiles(const fs::path& root) {
  std::vector<std::string> out;
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
       ++it) {
    const std::string name = it->path().filename().string();
    // Build folders and hidden ones hold no part of the build's description.
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name.rfind(".", 0) == 0))
      it.disable_recursion_pending();
    if (name != "CMakeLists.txt") continue;
    std::ifstream in(it->path());
    out.push_back(std::string(std::istreambuf_iterator<char>(in), {}));
  }
  return out;
}

TEST(IncludeWalls, TheTreeKeepsItsWalls) {
  std::vector<Include> includes = ReadIncludes(SOURCE_ROOT);
  ASSERT_GT(includes.size(), 100u);  // the tree was found
  std::vector<std::string> breaches = WallBreaches(includes);
  EXPECT_TRUE(breaches.empty()) << ::testing::PrintToString(breaches);
  EXPECT_EQ(PlatformCycle(includes), "");
}

TEST(IncludeWalls, NoLibraryLinksOneThatLinksItBack) {
  std::map<std::string, std::set<std::string>> arrows = LibraryLinks(ReadCMakeFiles(SOURCE_ROOT));
  ASSERT_TRUE(arrows.count("collector") && arrows["viewer_lib"].count("collector"));  // read
  EXPECT_EQ(FindCycle(arrows), "");
}

// The checks themselves, on includes made up for the purpose.
TEST(IncludeWalls, EveryKindOfBreachIsFound) {
  std::vector<Include> includes = {
      {"platform/kit/a.cpp", "cycle/b.h", 3},
      {"machine/c.cpp", "sim/plant.h", 4},
      {"sim/d.cpp", "services/e.h", 5},
      {"sim/f.cpp", "platform/pc/bus.h", 6},
      {"cycle/g.cpp", "platform/pc/pc.h", 7},
      {"services/h.cpp", "machine/i.h", 8},
      {"games/j.cpp", "help/help_unit.h", 9},
      {"games/k.cpp", "platform/kit/crt.h", 10},
      {"viewer/l.cpp", "cycle/shot_log_record.h", 11},
      {"viewer/m.cpp", "cycle/limits.h", 12},
      {"viewer/n.cpp", "services/data_files.h", 13},
  };
  EXPECT_EQ(WallBreaches(includes),
            (std::vector<std::string>{
                "platform/kit/a.cpp:3 includes cycle/b.h", "machine/c.cpp:4 includes sim/plant.h",
                "sim/d.cpp:5 includes services/e.h", "games/j.cpp:9 includes help/help_unit.h",
                "viewer/m.cpp:12 includes cycle/limits.h"}));
  EXPECT_EQ(PlatformCycle({{"platform/pc/a.cpp", "platform/dos/b.h", 1},
                           {"platform/dos/b.cpp", "platform/pascal/c.h", 1}}),
            "");
  EXPECT_EQ(PlatformCycle({{"platform/pc/a.cpp", "platform/dos/b.h", 1},
                           {"platform/dos/b.cpp", "platform/kit/c.h", 1},
                           {"platform/kit/c.cpp", "platform/pc/d.h", 1}}),
            "dos -> kit -> pc -> dos");
  // The build: a link back through a third library, across two CMake files, is found; the
  // words of a command may run over lines and carry comments.
  const std::vector<std::string> cmake = {
      "add_library(a STATIC a.cpp)\nfolder_lib(b bdir a)  # b links a\n"
      "target_link_libraries(a PUBLIC\n  c)\n",
      "add_library(c STATIC c.cpp)\ntarget_link_libraries(c PRIVATE b GTest::gtest)\n"
      "add_executable(p p.cpp)\ntarget_link_libraries(p PRIVATE a)\n"};
  EXPECT_EQ(FindCycle(LibraryLinks(cmake)), "a -> c -> b -> a");
  EXPECT_EQ(FindCycle(LibraryLinks({"add_library(a STATIC a.cpp)\nadd_library(b STATIC b.cpp)\n"
                                    "target_link_libraries(b PUBLIC a)\n"})),
            "");
}

}  // namespace
