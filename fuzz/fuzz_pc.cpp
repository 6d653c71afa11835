/*
 * Runs program code on a simulated PC whose files live in one temporary folder shared by the whole
 * process. The constructor empties that folder and installs the PC, so input files have to be
 * written between construction and Run.
 */
#include "fuzz/fuzz_pc.h"

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/backend/backend.h"
#include "platform/pascal/runtime.h"

namespace fuzz {

namespace {

namespace fs = std::filesystem;

// The working folder, made once for the fuzzer's run and removed at its end.
class WorkFolder {
 public:
  WorkFolder() {
    std::string name = (fs::temp_directory_path() / "fuzzpc-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the path is taken from name only afterwards.
    if (!mkdtemp(name.data())) std::abort();
    path_ = name;
  }
  ~WorkFolder() {
    // With an error code, a failed removal doesn't throw out of the destructor.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  // Empty, for the next input.
  const fs::path& Fresh() {
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(path_)) fs::remove_all(e.path(), ec);
    return path_;
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

WorkFolder& Folder() {
  static WorkFolder folder;
  return folder;
}

}  // namespace

FuzzPc::FuzzPc(const std::string& keys, const std::map<std::string, std::string>& settings) {
  platform::PcOptions o;
  o.paced = false;
  o.display = platform::DisplayKind::Headless;
  o.readEnvironment = false;
  o.workDir = Folder().Fresh().string();
  o.settings["START"] = "2026-03-02 08:00:00";
  o.settings["SCREEN_DUMP"] = "";
  o.settings["KEYS"] = keys;
  // Applied last, so a caller's setting replaces a default of the same name, even KEYS.
  for (const auto& [name, value] : settings) o.settings[name] = value;
  pc_ = std::make_unique<platform::Pc>(o);
  platform::InstallPc(pc_.get());
}

FuzzPc::~FuzzPc() {
  if (const char* dump = std::getenv("FUZZ_SCREEN_DUMP"))
    std::ofstream(dump, std::ios::binary) << platform::ScreenText(*pc_->screen) << ending_;
  // The members are destroyed after this body, so the PC is uninstalled while it still exists.
  platform::InstallPc(nullptr);
}

void FuzzPc::WriteFile(const std::string& name, std::string_view bytes) {
  fs::path p = Folder().Path() / name;
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

void FuzzPc::Run(const std::function<void()>& body) {
  // Only these two endings are caught; any other exception leaves Run and reaches the fuzzer.
  try {
    body();
    ending_ += "returned\n";
  } catch (const platform::ProgramHalt& h) {
    ending_ += "halted " + std::to_string(h.code) + "\n";
  } catch (const platform::KeyScriptExhausted&) {
    ending_ += "waited for a key past the script\n";
  }
}

void ScriptedPeer::OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t) {
  SendPiece(line, time);
}

void ScriptedPeer::OnAttach(platform::SerialLineEnd& line, int64_t time) {
  SendPiece(line, time);
}

void ScriptedPeer::SendPiece(platform::SerialLineEnd& line, int64_t time) {
  if (at_ >= script_.size()) return;
  // A length byte of 0x23 gives 3 bytes, and 0x20 gives an empty piece, so that call sends
  // nothing. A piece cut short by the script's end sends what is left.
  std::size_t n = static_cast<uint8_t>(script_[at_++]) & 0x1F;
  for (; n > 0 && at_ < script_.size(); --n) line.Send(time, static_cast<uint8_t>(script_[at_++]));
}

}  // namespace fuzz
