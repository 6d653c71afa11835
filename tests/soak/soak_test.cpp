// The soak run's short version: a thousand cycles over fifty simulated days, every record
// in its day log, and no box left waiting for the operator.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bench/cycle_soak.h"

namespace {

TEST(SoakTest, AThousandCyclesLoseNoRecord) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "soak-XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const soak::SoakFigures f = soak::RunSoak(1000, tmpl);
  std::filesystem::remove_all(tmpl);
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_EQ(f.cycles, 1000);
  EXPECT_EQ(f.shots, 1250);
  EXPECT_EQ(f.expected, 1500);
  EXPECT_EQ(f.found, f.expected);
  EXPECT_EQ(f.dayFiles, 50);
}

}  // namespace
