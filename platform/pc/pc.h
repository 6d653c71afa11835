// The PC object: the clock, the port bus and memory windows, the screen, the keyboard,
// the speaker, the DOS services, the printer and the serial lines of one running program.
// A program's main builds one (paced clock, terminal backend, devices from the settings);
// a test builds a fresh one per test (virtual time, headless backend). Module code reaches
// the installed one through platform::pc().
//
// The constructor and the destructor are the PC's assembly (platform/assembly/
// pc_assembly.cpp): they know every device, so this header and pc/ know none of the folders
// above them.
#pragma once

#include <climits>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/pc/bus.h"
#include "platform/pc/clock.h"

namespace platform {

class Pit;
class Pic;
class InterruptTable;
class Bios;
class Speaker;
class Cmos;
class Uart;
class Dos;
class Screen;
class Keyboard;
class Backend;
class Printer;
class Overlay;
class Heap;
class GraphicsDevice;

enum class DisplayKind { Headless, Terminal, Window };

// A setting whose value cannot be used. Every setting is checked when the PC is built; the
// program runner writes the text as one line on standard error and ends the program with
// exit code 255 before it starts.
struct SettingError : std::runtime_error {
  using std::runtime_error::runtime_error;
};
// Throws the SettingError PC_<name>="<value>": <problem>; accepted: <accepted>.
[[noreturn]] void BadSetting(std::string_view name, std::string_view value,
                             std::string_view problem, std::string_view accepted);

struct PcOptions {
  bool paced = false;  // pace the clock to wall time (programs)
  DisplayKind display = DisplayKind::Headless;
  bool readEnvironment = false;  // take PC_ settings from the environment
  // A program's run, built by RunProgram: a used-up key script ends it with its end code,
  // and the graphics window opens by default. False in tests: a used-up script fails the
  // test, and no window opens unless a setting asks.
  bool programRun = false;
  std::map<std::string, std::string> settings;  // settings by name without the PC_ prefix
  std::string programPath = "PROGRAM.EXE";      // the program's own file, as DOS gives it
  std::vector<std::string> args;                // command-line words
  std::string workDir;                          // host folder of drive C: ("" = current)
  bool errorsToStdout = false;                  // run-time error line on standard output
  int codePage = 437;                           // of the text screen: 437, or 865
};

class Pc {
 public:
  explicit Pc(PcOptions options);
  ~Pc();
  Pc(const Pc&) = delete;
  Pc& operator=(const Pc&) = delete;

  // A platform setting: the options' value, else PC_<name> from the environment (programs
  // only), else the default.
  std::string Setting(std::string_view name, std::string_view fallback) const;
  // A whole number (decimal, or hexadecimal after 0x) from min to max; unset or empty: the
  // default; anything else is a SettingError.
  long SettingNumber(std::string_view name, long fallback, long min = LONG_MIN,
                     long max = LONG_MAX) const;
  // One of the given words (compared without regard to case, returned as given in the list);
  // unset or empty: the default; anything else is a SettingError.
  std::string SettingChoice(std::string_view name, std::string_view fallback,
                            std::initializer_list<std::string_view> words) const;
  const PcOptions& Options() const { return options_; }
  // Puts another backend in, also as the key buffer's key source (tests that watch it).
  void ReplaceBackend(std::unique_ptr<Backend> replacement);

  Clock clock;
  PortBus bus{clock};

  std::unique_ptr<Heap> heap;
  std::unique_ptr<InterruptTable> interrupts;
  std::unique_ptr<Pic> pic;
  std::unique_ptr<Pit> pit;
  std::unique_ptr<Bios> bios;
  std::unique_ptr<Speaker> speaker;
  std::unique_ptr<Cmos> cmos;
  std::unique_ptr<Uart> uart[2];  // COM1 at 3F8h, COM2 at 2F8h
  std::unique_ptr<Dos> dos;
  std::unique_ptr<Screen> screen;
  std::unique_ptr<Keyboard> keyboard;
  std::unique_ptr<Backend> backend;
  std::unique_ptr<Printer> printer;
  std::unique_ptr<Overlay> overlay;
  std::unique_ptr<GraphicsDevice> graphics;

 private:
  void Assemble();

  PcOptions options_;
};

// The installed PC. Installing nullptr removes it. pc() is inline: every port access of
// the card code goes through it.
namespace detail {
extern Pc* installedPc;
[[noreturn]] void NoPcInstalled();
}  // namespace detail
inline Pc& pc() {
  if (!detail::installedPc) [[unlikely]]
    detail::NoPcInstalled();
  return *detail::installedPc;
}
inline bool HasPc() {
  return detail::installedPc != nullptr;
}
void InstallPc(Pc* thePc);

// A compute stretch of the PC's clock (Clock::BeginCompute) for the life of the object;
// at its end the BIOS tick count follows the DOS time of day when the stretch moved it.
class ComputeStretch {
 public:
  explicit ComputeStretch(Pc& thePc);
  ~ComputeStretch();
  ComputeStretch(const ComputeStretch&) = delete;
  ComputeStretch& operator=(const ComputeStretch&) = delete;

 private:
  Pc& pc_;
  int64_t driftBefore_;
};

// Short forms for the port bus of the installed PC, as the card code uses them.
inline uint8_t In8(uint16_t port) {
  return pc().bus.In8(port);
}
inline void Out8(uint16_t port, uint8_t value) {
  pc().bus.Out8(port, value);
}
inline uint16_t In16(uint16_t port) {
  return pc().bus.In16(port);
}
inline void Out16(uint16_t port, uint16_t value) {
  pc().bus.Out16(port, value);
}
inline uint8_t MemRead8(uint16_t segment, uint16_t offset) {
  return pc().bus.MemRead8(segment, offset);
}
inline void MemWrite8(uint16_t segment, uint16_t offset, uint8_t value) {
  pc().bus.MemWrite8(segment, offset, value);
}
inline uint16_t MemRead16(uint16_t segment, uint16_t offset) {
  return pc().bus.MemRead16(segment, offset);
}
inline void MemWrite16(uint16_t segment, uint16_t offset, uint16_t value) {
  pc().bus.MemWrite16(segment, offset, value);
}

}  // namespace platform
