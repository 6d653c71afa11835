/*
 * Each test runs on a PC built from Options over its own temporary directory and installed for the
 * program to use. Restart replaces the PC but keeps the directory, while TearDown removes both.
 * Either way unanswered accesses are checked first, since the bus holding them goes with the PC.
 */
#include "tests/support/pc_test.h"

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testsupport {

platform::PcOptions PcTest::Options() {
  platform::PcOptions o;
  o.paced = false;
  o.display = platform::DisplayKind::Headless;
  o.readEnvironment = false;
  o.workDir = workDir_.string();
  o.settings["START"] = "2026-03-02 08:00:00";
  o.settings["SCREEN_DUMP"] = "";
  // Applied last, so a test's own START replaces the default one.
  for (auto& [k, v] : extraSettings_) o.settings[k] = v;
  return o;
}

void PcTest::SetUp() {
  std::string tmpl = (std::filesystem::temp_directory_path() / "pctest-XXXXXX").string();
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  // mkdtemp writes the chosen name into the buffer. On failure FAIL leaves SetUp with pc_ still
  // null, which CheckEveryAccessAnswered allows for.
  if (!mkdtemp(buf.data())) FAIL() << "cannot make a working directory";
  workDir_ = buf.data();
  pc_ = std::make_unique<platform::Pc>(Options());
  platform::InstallPc(pc_.get());
}

void PcTest::CheckEveryAccessAnswered() {
  if (!everyAccessAnswered_ || !pc_) return;
  EXPECT_EQ(pc_->bus.UnansweredCount(), 0u) << "accesses no device answered, the first of them: "
                                            << ::testing::PrintToString(pc_->bus.UnansweredLines());
}

void PcTest::TearDown() {
  CheckEveryAccessAnswered();
  platform::InstallPc(nullptr);
  pc_.reset();
  std::error_code ec;
  std::filesystem::remove_all(workDir_, ec);
}

void PcTest::Restart(const std::map<std::string, std::string>& settings) {
  // Settings add up: a restart with A and a later one with B run the last PC with both.
  for (auto& [k, v] : settings) extraSettings_[k] = v;
  CheckEveryAccessAnswered();
  platform::InstallPc(nullptr);
  pc_.reset();
  pc_ = std::make_unique<platform::Pc>(Options());
  platform::InstallPc(pc_.get());
}

int PcTest::RunUntilHalt(const std::function<void()>& body) {
  try {
    body();
  } catch (const platform::ProgramHalt& h) {
    return h.code;
  }
  return -1;
}

void PcTest::WriteFile(const std::string& name, const std::string& bytes) {
  std::filesystem::path p = workDir_ / name;
  std::filesystem::create_directories(p.parent_path());
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

std::string PcTest::ReadFile(const std::string& name) {
  // A missing file reads as an empty string, so use FileExists to tell it from an empty one.
  std::ifstream f(workDir_ / name, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

bool PcTest::FileExists(const std::string& name) {
  return std::filesystem::exists(workDir_ / name);
}

}  // namespace testsupport
