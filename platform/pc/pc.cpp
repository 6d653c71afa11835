#include "platform/pc/pc.h"

#include <cstdlib>
#include <stdexcept>

#include "platform/pc/bios.h"

namespace platform {

Pc* detail::installedPc = nullptr;

// The constructor and the destructor, which know every device, are the PC's assembly
// (platform/assembly/pc_assembly.cpp).

std::string Pc::Setting(std::string_view name, std::string_view fallback) const {
  auto it = options_.settings.find(std::string(name));
  if (it != options_.settings.end()) return it->second;
  if (options_.readEnvironment) {
    std::string var = "PC_" + std::string(name);
    if (const char* v = std::getenv(var.c_str())) return v;
  }
  return std::string(fallback);
}

long Pc::SettingNumber(std::string_view name, long fallback) const {
  std::string v = Setting(name, "");
  if (v.empty()) return fallback;
  char* end = nullptr;
  long n = std::strtol(v.c_str(), &end, 0);
  return (end && *end == 0) ? n : fallback;
}

ComputeStretch::ComputeStretch(Pc& thePc) : pc_(thePc), driftBefore_(thePc.clock.HostDrift()) {
  pc_.clock.BeginCompute();
}

ComputeStretch::~ComputeStretch() {
  pc_.clock.EndCompute();
  if (pc_.clock.HostDrift() != driftBefore_ && pc_.bios) pc_.bios->RebaseTicks();
}

void detail::NoPcInstalled() {
  throw std::logic_error("no PC installed");
}

void InstallPc(Pc* thePc) {
  detail::installedPc = thePc;
}

}  // namespace platform
