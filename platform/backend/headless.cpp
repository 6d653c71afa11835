#include "platform/backend/headless.h"

#include <filesystem>
#include <fstream>

#include "platform/host/files.h"
#include "platform/pascal/runtime.h"
#include "platform/pc/key_buffer.h"
#include "platform/pc/pc.h"
#include "platform/pc/video_memory.h"

namespace platform {

HeadlessBackend::HeadlessBackend(Pc& thePc)
    : Backend(thePc), script_(ParseKeyScript(thePc.Setting("KEYS", ""))) {
  lastTyped_ = thePc.clock.Now();
  endCode_ = static_cast<int>(thePc.SettingNumber("KEYS_END_CODE", 99, 0, 255));
  // The dumps are written at the end; their folders must be there from the start.
  for (const char* setting : {"SCREEN_DUMP", "SCREEN_ATTR_DUMP"}) {
    std::string name = thePc.Setting(setting, "");
    if (name.empty()) continue;
    std::filesystem::path path = DumpPath(name);
    std::string problem = host::FolderProblem(path.parent_path().string());
    if (!problem.empty())
      BadSetting(setting, name, problem + " (" + path.parent_path().string() + ")",
                 "a file in an existing folder, or empty for none");
  }
}

std::filesystem::path HeadlessBackend::DumpPath(const std::string& name) const {
  std::filesystem::path path(name);
  if (path.is_relative()) path = std::filesystem::path(pc_.Options().workDir) / path;
  return path;
}

void HeadlessBackend::PollKeys() {
  int64_t now = pc_.clock.Now();
  while (next_ < script_.size()) {
    int64_t due = lastTyped_ + script_[next_].delayNs;
    if (due > now) return;
    if (pc_.keyboard->Waiting().size() >= kKeyBufferSize) {
      if (blockedSince_ < 0) blockedSince_ = now;
      return;
    }
    pc_.keyboard->Push(script_[next_].keyWord);
    // A key that had to wait for room counts as typed when it went in, so the time to the
    // next one is kept.
    lastTyped_ = blockedSince_ >= 0 ? now : due;
    blockedSince_ = -1;
    ++next_;
  }
}

void HeadlessBackend::KeyStarved() {
  if (next_ < script_.size()) return;  // the next key comes later
  if (pc_.Options().programRun) Halt(endCode_);
  throw KeyScriptExhausted();
}

void HeadlessBackend::Shutdown(int /*exitCode*/) {
  if (dumped_) return;
  dumped_ = true;
  auto write = [this](const std::string& setting, const std::string& fallback,
                      const std::string& text) {
    std::string name = pc_.Setting(setting, fallback);
    if (name.empty()) return;
    std::ofstream f(DumpPath(name), std::ios::binary | std::ios::trunc);
    f << text;
  };
  write("SCREEN_DUMP", "screen.txt", ScreenText(*pc_.screen));
  write("SCREEN_ATTR_DUMP", "", ScreenAttributeText(*pc_.screen));
}

}  // namespace platform
