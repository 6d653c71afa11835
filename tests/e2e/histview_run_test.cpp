// The viewer as a user runs it after a shift: the collector logs three cycles on the
// simulated plant, then histview, started headless in the same folder, draws the deviation
// histogram of the shot weights and leaves the picture in "graph.png".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include "apps/help_files.h"
#include "cycle/shot_log_record.h"
#include "platform/graph/png_image.h"
#include "sim/cycle_sequencer.h"
#include "tests/e2e/collector_run.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"

namespace {

namespace fs = std::filesystem;
using platform::kNsPerMs;
using sim::CyclePlan;
using sim::ShotPlan;

// The viewer's criteria: no times, no dates, any mould, shift and class, the shot weight,
// 10 % at the plot's edges.
const std::string kCriteria = [] {
  std::string c(59, '\0');
  c[8] = c[9] = c[10] = c[11] = '\xFF';
  c[19] = 1;
  c[20] = '*';
  const char deviation[6] = {'\x84', 0, 0, 0, 0, '\x20'};
  c.replace(45, 6, deviation, 6);
  return c;
}();

class HistviewRunTest : public testsupport::CollectorRunTest {
 protected:
  // histview in the working directory, headless, with the settings; its exit code.
  int RunHistview(const std::string& settings) {
    std::string cmd = "cd '" + workDir().string() +
                      "' && env -i PATH=/usr/bin:/bin PC_DISPLAY=headless " + settings + " '" +
                      HISTVIEW_PATH + "' > stdout.txt 2> stderr.txt";
    int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  // Three cycles of mould 1, one shot each, the head giving slightly different flows.
  void LogThreeCycles() {
    std::vector<CyclePlan> cycles;
    for (double gain : {1.0, 1.03, 0.96}) {
      CyclePlan c;
      c.position = 1;
      c.shots = {ShotPlan{.head = 1, .flowGain = gain}};
      c.periodNs = 20'000 * kNsPerMs;
      cycles.push_back(c);
    }
    ASSERT_EQ(RunCollector("+80s x q Enter", cycles, 5'000 * kNsPerMs), 0)
        << testsupport::ScreenDump();
    apps::WriteHelpFiles();
    WriteFile("NORMALP.DAT", kCriteria);
    WriteFile("SKIFTEH.DAT", std::string(32, '\0'));  // no shifts
  }
  // The columns the shots of the day files fall in, worked out in doubles.
  std::set<int> LoggedColumns() {
    std::set<int> columns;
    for (const auto& entry : fs::directory_iterator(workDir() / "LOG")) {
      std::string bytes = ReadFile("LOG/" + entry.path().filename().string());
      for (std::size_t at = 0; at + sizeof(cycle::ShotLogRecord) <= bytes.size();
           at += sizeof(cycle::ShotLogRecord)) {
        cycle::ShotLogRecord r;
        std::memcpy(&r, bytes.data() + at, sizeof r);
        double set = std::max(0.01, static_cast<double>(r.Set.ShotWeight));
        double actual = std::max(0.01, static_cast<double>(r.Actual.ShotWeight));
        double dev = (actual - set) / set * 100;
        int col = static_cast<int>(std::lround(dev / 10 * 319.5 + 319.5));
        if (col >= 1 && col <= 639) columns.insert(col);
      }
    }
    return columns;
  }
};

TEST_F(HistviewRunTest, TheViewerDrawsABarForEachColumnTheCollectorsShotsFallIn) {
  LogThreeCycles();
  std::set<int> columns = LoggedColumns();
  ASSERT_FALSE(columns.empty());
  EXPECT_EQ(RunHistview("PC_KEYS='F9 +5s Esc +1s Esc'"), 0);
  auto image = platform::ReadPng((workDir() / "graph.png").string());
  ASSERT_TRUE(image);
  ASSERT_EQ(image->width, 640);
  ASSERT_EQ(image->height, 480);
  for (int x = 1; x < 639; ++x) {
    bool bar = image->At(x, 428) == 15;
    EXPECT_EQ(bar, columns.count(x) == 1) << x;
  }
}

TEST_F(HistviewRunTest, WithoutAGraphicsAdapterTheRunEndsTheProgram) {
  LogThreeCycles();
  EXPECT_EQ(RunHistview("PC_GRAPH_ADAPTER=none PC_KEYS='F9'"), 1);
  EXPECT_NE(ReadFile("screen.txt").find("Graphics error:"), std::string::npos)
      << ReadFile("screen.txt") << ReadFile("stderr.txt") << ReadFile("stdout.txt");
}

}  // namespace
