// The soak run's short version: a thousand cycles over fifty simulated days, every record
// stored found in its day log, and no system error; with a noisy PLC line only the system
// errors of the PLC's exchanges, and still no record lost.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "bench/cycle_soak.h"

namespace {

soak::SoakFigures Soak(const soak::SoakOptions& options) {
  std::string tmpl = (std::filesystem::temp_directory_path() / "soak-XXXXXX").string();
  if (mkdtemp(tmpl.data()) == nullptr) return {};
  const soak::SoakFigures f = soak::RunSoak(options, tmpl);
  std::filesystem::remove_all(tmpl);
  return f;
}

TEST(SoakTest, AThousandCyclesLoseNoRecord) {
  const soak::SoakFigures f = Soak({.cycles = 1000});
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_EQ(f.cycles, 1000);
  EXPECT_EQ(f.shots, 1250);
  EXPECT_EQ(f.storedCycles, 1000);
  EXPECT_EQ(f.stored, 1500);
  EXPECT_EQ(f.found, f.stored);
  EXPECT_EQ(f.faultyFound, 50);  // one cycle in twenty
  EXPECT_EQ(f.dayFiles, 50);
  EXPECT_TRUE(f.systemErrors.empty());
  EXPECT_EQ(f.otherWaits, 0) << f.firstOtherWait;
}

TEST(SoakTest, ANoisyPlcLineCostsCyclesButNoStoredRecord) {
  // One byte in a hundred lost or wrong: most exchanges get through on a repeat, some
  // cycles end in a system error that the operator answers.
  const soak::SoakFigures f = Soak({.cycles = 1000, .plcFaultRate = 0.01});
  EXPECT_EQ(f.exitCode, 0);
  EXPECT_EQ(f.cycles, 1000);
  EXPECT_GT(f.lineLost + f.lineCorrupted, 0);
  EXPECT_EQ(f.found, f.stored);
  EXPECT_GT(f.storedCycles, 750);
  EXPECT_FALSE(f.systemErrors.empty());
  for (const auto& [number, count] : f.systemErrors)
    EXPECT_TRUE(soak::IsPlcSystemError(number)) << "system error " << number << ": " << count;
}

}  // namespace
