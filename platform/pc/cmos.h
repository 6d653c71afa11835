// The CMOS clock and its RAM (ports 70h/71h): an index written to 70h (bit 7, the NMI mask,
// is ignored) selects the register that 71h reads or writes.
//
// 00h seconds, 02h minutes, 04h hours, 06h day of week (1 = Sunday), 07h day, 08h month,
// 09h year in the century, 32h century; in BCD and 24-hour form as status B (0Bh, 02h)
// says (a program may switch it to binary or 12-hour form). 0Ah status A: bit 7 (update in
// progress) is set during the last 244 us of every second. 0Dh status D: 80h (battery
// good). The time follows CmosNowNs(); a write of a time or date register moves the CMOS
// clock (SetCmosNow). The other bytes are plain RAM.
#pragma once

#include <cstdint>

#include "platform/pc/bus.h"

namespace platform {

class Pc;

inline constexpr int64_t kCmosUpdateWindowNs = 244 * 1000;

class Cmos : public BusDevice {
 public:
  explicit Cmos(Pc& thePc);
  ~Cmos() override;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // A register as a read of 71h would show it now.
  uint8_t Register(uint8_t index);
  void SetRegister(uint8_t index, uint8_t value);

  // Tests: a clock whose update never ends (status A bit 7 always set), or one whose next
  // reads of status A show the update for the given number of reads.
  void SetUpdateStuck(bool stuck) { updateStuckReads_ = stuck ? -1 : 0; }
  void SetUpdateStuckReads(int reads) { updateStuckReads_ = reads; }
  // Reads of status A through port 71h since the start.
  int StatusAReads() const { return statusAReads_; }
  // Tests: a register that reads the given raw byte whatever the clock says (-1 releases
  // it), e.g. a BCD nibble above 9.
  void SetRawRegister(uint8_t index, int value);

 private:
  uint8_t Encode(int value) const;
  int Decode(uint8_t value) const;
  uint8_t EncodeHour(int hour) const;
  int DecodeHour(uint8_t value) const;

  Pc& pc_;
  uint8_t index_ = 0;
  uint8_t ram_[128] = {};
  int raw_[128];
  int updateStuckReads_ = 0;  // -1: for ever
  int statusAReads_ = 0;
  BusRegistration ports_;
};

}  // namespace platform
