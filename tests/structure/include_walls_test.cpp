// The walls between the folders, read from the #include lines of the tree: the platform
// includes no system folder, no system folder includes the simulated plant, the plant
// includes no system folder, and the platform's own folders include each other without a
// cycle. The programs' folder apps/ and the tests are exempt.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::set<std::string> kSystemFolders = {"services", "machine", "cycle", "viewer",
                                              "tools",    "robot",   "games"};

struct Include {
  std::string from;  // file, relative to the source root
  std::string to;    // included path as written
  int line;
};

std::vector<Include> ReadIncludes(const fs::path& root) {
  static const std::regex kInclude(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  for (const char* top :
       {"platform", "sim", "services", "machine", "cycle", "viewer", "tools", "robot", "games"}) {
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
                  (from == "sim" && kSystemFolders.count(to));
    if (breach) out.push_back(i.from + ":" + std::to_string(i.line) + " includes " + i.to);
  }
  return out;
}

// A cycle among the platform's folders, as "a -> b -> ... -> a"; empty when there is none.
std::string PlatformCycle(const std::vector<Include>& includes) {
  std::map<std::string, std::set<std::string>> arrows;
  for (const Include& i : includes) {
    if (Top(i.from) != "platform" || Top(i.to) != "platform") continue;
    std::string a = PlatformRoom(i.from), b = PlatformRoom(i.to);
    if (a != b) arrows[a].insert(b);
  }
  std::map<std::string, int> state;  // 1 on the path, 2 done
  std::vector<std::string> path;
  std::string found;
  std::function<bool(const std::string&)> visit = [&](const std::string& n) {
    state[n] = 1;
    path.push_back(n);
    for (const std::string& m : arrows[n]) {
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

TEST(IncludeWalls, TheTreeKeepsItsWalls) {
  std::vector<Include> includes = ReadIncludes(SOURCE_ROOT);
  ASSERT_GT(includes.size(), 100u);  // the tree was found
  std::vector<std::string> breaches = WallBreaches(includes);
  EXPECT_TRUE(breaches.empty()) << ::testing::PrintToString(breaches);
  EXPECT_EQ(PlatformCycle(includes), "");
}

// The checks themselves, on includes made up for the purpose.
TEST(IncludeWalls, EveryKindOfBreachIsFound) {
  std::vector<Include> includes = {
      {"platform/kit/a.cpp", "cycle/b.h", 3}, {"machine/c.cpp", "sim/plant.h", 4},
      {"sim/d.cpp", "services/e.h", 5},       {"sim/f.cpp", "platform/pc/bus.h", 6},
      {"cycle/g.cpp", "platform/pc/pc.h", 7}, {"services/h.cpp", "machine/i.h", 8},
  };
  EXPECT_EQ(WallBreaches(includes),
            (std::vector<std::string>{"platform/kit/a.cpp:3 includes cycle/b.h",
                                      "machine/c.cpp:4 includes sim/plant.h",
                                      "sim/d.cpp:5 includes services/e.h"}));
  EXPECT_EQ(PlatformCycle({{"platform/pc/a.cpp", "platform/dos/b.h", 1},
                           {"platform/dos/b.cpp", "platform/pascal/c.h", 1}}),
            "");
  EXPECT_EQ(PlatformCycle({{"platform/pc/a.cpp", "platform/dos/b.h", 1},
                           {"platform/dos/b.cpp", "platform/kit/c.h", 1},
                           {"platform/kit/c.cpp", "platform/pc/d.h", 1}}),
            "dos -> kit -> pc -> dos");
}

}  // namespace
