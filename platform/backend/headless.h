// The headless backend of tests and of programs run without a terminal: keys come from the
// key script of setting KEYS (syntax in key_script.h), on the PC clock; at the end the
// screen is written to the file of setting SCREEN_DUMP (and the attributes to that of
// SCREEN_ATTR_DUMP). When the script has run out and the program waits for a key, a
// program ends with the exit code of setting KEYS_END_CODE (default 99), and a test gets
// KeyScriptExhausted. The folders of the dump files and the end code are checked when the
// backend is made (SettingError).
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/backend/backend.h"
#include "platform/backend/key_script.h"

namespace platform {

class HeadlessBackend : public Backend {
 public:
  explicit HeadlessBackend(Pc& thePc);

  void PollKeys() override;
  void KeyStarved() override;
  void Shutdown(int exitCode) override;

  // Keys of the script not yet in the keyboard buffer.
  std::size_t KeysLeft() const { return script_.size() - next_; }

 private:
  // A dump file's host path (a relative name is taken from the working directory).
  std::filesystem::path DumpPath(const std::string& name) const;

  std::vector<ScriptKey> script_;
  std::size_t next_ = 0;
  int64_t lastTyped_ = 0;      // PC time the previous script key went into the buffer
  int64_t blockedSince_ = -1;  // the next key was due but found the buffer full
  bool dumped_ = false;
  int endCode_ = 99;
};

}  // namespace platform
