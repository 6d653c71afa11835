// The machine each fuzz input runs on: a fresh simulated PC, headless and on virtual time,
// with drive C: in a working folder of its own that is emptied before every input. The
// input's bytes go into the files (or onto the lines) the reader takes them from; the
// reader then runs as it does in its program, until it returns, halts the program or waits
// for a key beyond the script.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/pc/pc.h"
#include "platform/pc/uart.h"

namespace fuzz {

class FuzzPc {
 public:
  // keys: the key script the reader gets (KEYS syntax); settings: further PC settings.
  explicit FuzzPc(const std::string& keys = "",
                  const std::map<std::string, std::string>& settings = {});
  ~FuzzPc();
  FuzzPc(const FuzzPc&) = delete;
  FuzzPc& operator=(const FuzzPc&) = delete;

  platform::Pc& Pc() { return *pc_; }
  // A file of the working folder (a name with a folder makes the folder).
  static void WriteFile(const std::string& name, std::string_view bytes);

  // Runs a piece of the program: a halt or a used-up key script ends it as the program's
  // end would. With FUZZ_SCREEN_DUMP set, the last screen and how each run ended go to the
  // file it names when the PC goes: a look at how far a target gets.
  void Run(const std::function<void()>& body);

 private:
  std::unique_ptr<platform::Pc> pc_;
  std::string ending_;  // how each run ended
};

// The far end of a serial line, played from the input: it answers each byte the PC sends
// with the next piece of the input, a length byte (its low five bits) and that many bytes;
// the first piece goes out as soon as it is put on the line.
class ScriptedPeer : public platform::SerialPeer {
 public:
  explicit ScriptedPeer(std::string_view script) : script_(script) {}
  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override;
  void OnAttach(platform::SerialLineEnd& line, int64_t time) override;

 private:
  void SendPiece(platform::SerialLineEnd& line, int64_t time);

  std::string_view script_;
  std::size_t at_ = 0;
};

// The input as text (for a line reader) or as bytes.
inline std::string_view Bytes(const uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace fuzz
