// Test fixture: every test gets a fresh simulated PC (virtual time, headless screen, a
// working directory of its own as drive C:) and a clean program state.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/pascal/runtime.h"
#include "platform/pc/pc.h"

namespace testsupport {

// A field of a packed record as a value: the checks take their arguments by reference,
// which a field at an odd offset cannot give.
template <class T>
constexpr T Copy(T value) {
  return value;
}

class PcTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Options of the PC the test gets; override to change settings before SetUp.
  virtual platform::PcOptions Options();
  // Rebuilds the PC with the given extra settings (a restart of the program on the
  // same working directory).
  void Restart(const std::map<std::string, std::string>& settings = {});

  platform::Pc& Pc() { return *pc_; }
  const std::filesystem::path& workDir() const { return workDir_; }

  // Runs a piece of program until it halts; returns the exit code, or -1 when it returned
  // without halting.
  int RunUntilHalt(const std::function<void()>& body);

  // Writes a host file in the working directory (raw bytes).
  void WriteFile(const std::string& name, const std::string& bytes);
  std::string ReadFile(const std::string& name);
  bool FileExists(const std::string& name);

  // Bus trace since the last StartTrace, as text lines ("out 0043 34", ...).
  std::vector<std::string> TraceLines() const { return pc_->bus.TraceLines(); }

  std::map<std::string, std::string> extraSettings_;
  // Set by the fixtures with the simulated plant on the bus: a register the plant does not
  // model fails the test (at its end, or at a restart) instead of reading FFh unseen.
  bool everyAccessAnswered_ = false;
  // The accesses no device answered so far are these (a test of what an empty port or
  // window reads); they are then forgotten.
  void ExpectUnanswered(const std::vector<std::string>& lines) {
    EXPECT_EQ(pc_->bus.UnansweredLines(), lines);
    pc_->bus.ForgetUnanswered();
  }

 private:
  void CheckEveryAccessAnswered();

  std::filesystem::path workDir_;
  std::unique_ptr<platform::Pc> pc_;
};

}  // namespace testsupport
