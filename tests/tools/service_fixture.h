// The service program's tests: a working directory with the help files, and the program run
// on a key script until it ends or waits for a key the script does not have.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "apps/help_files.h"
#include "platform/backend/backend.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"
#include "tests/viewer/viewer_fixture.h"
#include "tools/service_main.h"

namespace servicetest {

using viewertest::Hex;

// "TrovAL.dat" that selects every day and every shot, to the monitor, default columns.
inline const std::string kAllShots = [] {
  std::string p(59, '\0');
  p[8] = p[9] = p[10] = p[11] = '\xFF';  // no dates
  return p;
}();

// The end of a run.
inline constexpr int kEnded = -1;    // the program came back from its main block (exit 0)
inline constexpr int kWaiting = -2;  // it waits for a key the script does not have

template <class Base = testsupport::PcTest>
class ServiceTestOf : public Base {
 protected:
  void SetUp() override {
    Base::SetUp();
    apps::WriteHelpFiles();
  }
  platform::PcOptions Options() override {
    platform::PcOptions o = Base::Options();
    o.args = args;
    o.programPath = "C:\\SERVTEST.EXE";
    return o;
  }
  // The files the program reads at start, so it starts without a message.
  void WriteStartFiles() {
    this->WriteFile("SKIFTEH.DAT", std::string(32, '\0'));
    std::string config(384, '\0');
    config.replace(236, 9, "\x08Order no");
    this->WriteFile("CONFIG.DAT", config);
    this->WriteFile("DBINDS.DAT", std::string(235, '\0'));
    this->WriteFile("SIDECONF.DAT", std::string(462, '\0'));
    this->WriteFile("STREGK.DAT", std::string(1344, '\0'));
    this->WriteFile("TROVAL.DAT", kAllShots);
  }
  // Starts the program afresh on the key script (`before` runs on the new PC first): its
  // exit code, kEnded or kWaiting.
  int RunService(const std::string& keys, const std::function<void()>& before = {}) {
    services::Variant variant = services::ProgramVariant;
    this->Restart({{"KEYS", keys}});
    services::ProgramVariant = variant;
    if (before) before();
    try {
      return this->RunUntilHalt([] { tools::ServiceMainBody(); });
    } catch (const platform::KeyScriptExhausted&) {
      return kWaiting;
    }
  }

  std::vector<std::string> args;
};
using ServiceTest = ServiceTestOf<>;

}  // namespace servicetest
