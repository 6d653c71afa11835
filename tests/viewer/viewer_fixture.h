// The viewer's tests: a working directory with the help files, and the viewer run on a key
// script until it quits or waits for a key the script does not have.
#pragma once

#include <string>

#include "apps/help_files.h"
#include "platform/backend/headless.h"
#include "services/variant.h"
#include "tests/support/pc_test.h"
#include "tests/support/screen_text.h"
#include "viewer/search_form.h"

namespace viewertest {

// Bytes written as hex pairs, blanks between them ignored.
inline std::string Hex(std::string_view pairs) {
  std::string out;
  int digits = 0, value = 0;
  for (char c : pairs) {
    if (c == ' ') continue;
    value = value * 16 + (c <= '9' ? c - '0' : c - 'A' + 10);
    if (++digits == 2) {
      out += char(value);
      digits = value = 0;
    }
  }
  return out;
}

class ViewerTest : public testsupport::PcTest {
 protected:
  void SetUp() override {
    PcTest::SetUp();
    apps::WriteHelpFiles();
  }
  // The files the viewer reads at start, so that it shows its form without a message: no
  // shifts, the criteria of Alt+D on 2 March 2026, a configuration whose special field is
  // called "Order no".
  void WriteStartFiles() {
    WriteFile("SKIFTEH.DAT", std::string(32, '\0'));
    WriteFile("NORMALP.DAT", kDefaultCriteria);
    std::string config(384, '\0');
    config.replace(236, 9, "\x08Order no");
    WriteFile("CONFIG.DAT", config);
  }
  // Starts the viewer afresh on the key script; true when it ended, false when it waits for
  // a key (the screen then shows where it waits).
  bool RunViewer(const std::string& keys) {
    // The variant the test chose holds in the restarted program too.
    services::Variant variant = services::ProgramVariant;
    Restart({{"KEYS", keys}});
    services::ProgramVariant = variant;
    try {
      viewer::ViewerMainBlock();
      return true;
    } catch (const platform::KeyScriptExhausted&) {
      return false;
    }
  }

  static inline const std::string kDefaultCriteria =
      Hex("00 00 00 00  00 00 00 00  00 00  01 B4  00 00  00  00  00 00  00"  // to 2 March 2026
          "01 2A 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"  // "*"
          "00  84 00 00 00 00 20  00 00 00 00 00 00 00 00");                            // 10.0
};

}  // namespace viewertest
