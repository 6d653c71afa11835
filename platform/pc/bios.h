// BIOS data: the data area at 0040:0000-00FF and the ROM at F000:0000-FFFF.
//
// 0040:006C  tick count (32-bit), one tick per served timer interrupt (about 54.9 ms);
//            at 1800B0h (1573040) ticks it restarts at 0 and sets the midnight flag
// 0040:0070  midnight flag (read and cleared by whoever keeps the date)
// 0040:0078  printer time-out bytes of LPT1..LPT4
// F000:FFEA  six bytes of maker signature (setting BIOS_SIGNATURE, blank-padded or cut to
//            six characters; default "PC-BIO")
//
// The tick count starts from the DOS time of day and is rebased whenever the DOS time is set.
// The keyboard bytes of the data area belong to the kit's keyboard.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

inline constexpr uint16_t kBiosDataSegment = 0x0040;
inline constexpr uint16_t kBiosTickOffset = 0x006C;
inline constexpr uint16_t kBiosMidnightOffset = 0x0070;
inline constexpr uint16_t kBiosPrinterTimeoutOffset = 0x0078;
inline constexpr uint32_t kTicksPerDay = 0x1800B0;
inline constexpr uint16_t kBiosRomSegment = 0xF000;
inline constexpr uint16_t kBiosSignatureOffset = 0xFFEA;

class Bios : public BusDevice {
 public:
  explicit Bios(Pc& thePc);
  ~Bios() override;

  uint8_t Read(uint32_t address) override;
  void Write(uint32_t address, uint8_t value) override;

  // The tick count as a read of 0040:006C shows it now.
  uint32_t TickCount();
  void SetTickCount(uint32_t ticks);
  // The work of the BIOS timer interrupt: ticks added one by one with the midnight restart.
  void CountTicks(int64_t ticks);
  // Ticks since midnight of the DOS clock (seconds since midnight x 1193181.667 / 65536).
  void RebaseTicks();
  bool MidnightFlag() const { return data_[kBiosMidnightOffset] != 0; }

  // The six signature bytes at F000:FFEA.
  std::string Signature() const;
  // Printer time-out byte of LPT1..LPT4 (printer 0..3).
  uint8_t PrinterTimeout(int printer) const {
    return data_[kBiosPrinterTimeoutOffset + (printer & 3)];
  }

 private:
  void StoreTicks(uint32_t ticks);
  uint32_t StoredTicks() const;

  Pc& pc_;
  uint8_t data_[256] = {};
  std::string signature_;

  class Rom : public BusDevice {
   public:
    explicit Rom(Bios& bios) : bios_(bios) {}
    uint8_t Read(uint32_t address) override;

   private:
    Bios& bios_;
  } romDevice_{*this};
  BusRegistration dataWindow_;
  BusRegistration romWindow_;
};

}  // namespace platform
