// BIOS data area (0040:xxxx) and the BIOS signature at F000:FFEA. (Placeholder: the module is being written.)
#pragma once

namespace platform {

class Pc;

class Bios {
 public:
  explicit Bios(Pc&) {}
  virtual ~Bios() = default;
};

}  // namespace platform
