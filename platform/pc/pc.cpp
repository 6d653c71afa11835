/*
 * Looks up a PC's settings and checks them, holds the pointer behind pc(), and brackets compute
 * stretches of the clock. Setting finds the raw text, SettingNumber and SettingChoice validate it,
 * and both report a bad value through BadSetting, which throws.
 */
#include "platform/pc/pc.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/host/process.h"
#include "platform/pc/bios.h"

namespace platform {

Pc* detail::installedPc = nullptr;

// The constructor and the destructor, which know every device, are the PC's assembly
// (platform/assembly/pc_assembly.cpp).

std::string Pc::Setting(std::string_view name, std::string_view fallback) const {
  auto it = options_.settings.find(std::string(name));
  // An option set to an empty string still hides the environment variable, and the two checked
  // lookups then take their default.
  if (it != options_.settings.end()) return it->second;
  if (options_.readEnvironment) {
    std::string var = "PC_" + std::string(name);
    std::string value;
    if (host::Environment(var.c_str(), value)) return value;
  }
  return std::string(fallback);
}

void BadSetting(std::string_view name, std::string_view value, std::string_view problem,
                std::string_view accepted) {
  std::string text = "PC_" + std::string(name) + "=\"" + std::string(value) + "\": ";
  text += problem;
  text += "; accepted: ";
  text += accepted;
  throw SettingError(text);
}

long Pc::SettingNumber(std::string_view name, long fallback, long min, long max) const {
  std::string v = Setting(name, "");
  if (v.empty()) return fallback;
  const bool hex = v.size() > 2 && v[0] == '0' && (v[1] == 'x' || v[1] == 'X');
  const std::string digits = hex ? v.substr(2) : v;
  // strtol alone would also take leading blanks, a plus sign or a second 0x. A minus works only in
  // decimal: "-16" passes, "-0x10" does not.
  const std::string_view allowed = hex ? "0123456789abcdefABCDEF" : "-0123456789";
  // strtol leaves errno alone on success, so an old ERANGE would reject a good number.
  errno = 0;
  char* end = nullptr;
  long n = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
  std::string range = "a whole number from " + std::to_string(min) + " to " + std::to_string(max);
  if (min == LONG_MIN) range = "a whole number";
  if (digits.empty() || digits.find_first_not_of(allowed) != std::string::npos || *end != 0 ||
      errno == ERANGE)
    BadSetting(name, v, "not a whole number", range);
  if (n < min || n > max) BadSetting(name, v, "out of range", range);
  return n;
}

std::string Pc::SettingChoice(std::string_view name, std::string_view fallback,
                              std::initializer_list<std::string_view> words) const {
  std::string v = Setting(name, "");
  if (v.empty()) return std::string(fallback);
  std::string accepted;
  for (const std::string_view& w : words) {
    // Equal sizes are needed first, since std::equal reads as many characters from w as v has.
    if (v.size() == w.size() && std::equal(v.begin(), v.end(), w.begin(), [](char a, char b) {
          return std::tolower(static_cast<unsigned char>(a)) ==
                 std::tolower(static_cast<unsigned char>(b));
        }))
      return std::string(w);
    // Comparing addresses finds the last word: three words give "a, b or c".
    accepted += accepted.empty() ? "" : (&w == words.end() - 1 ? " or " : ", ");
    accepted += w;
  }
  BadSetting(name, v, "not a value it knows", accepted);
}

ComputeStretch::ComputeStretch(Pc& thePc) : pc_(thePc), driftBefore_(thePc.clock.HostDrift()) {
  pc_.clock.BeginCompute();
}

ComputeStretch::~ComputeStretch() {
  pc_.clock.EndCompute();
  // The drift is compared only after EndCompute, against the value taken before BeginCompute.
  if (pc_.clock.HostDrift() != driftBefore_ && pc_.bios) pc_.bios->RebaseTicks();
}

void detail::NoPcInstalled() {
  throw std::logic_error("no PC installed");
}

void InstallPc(Pc* thePc) {
  // Ownership stays with the caller, so the PC must outlive its installation.
  detail::installedPc = thePc;
}

}  // namespace platform
