// The DOS date and time set from the CMOS real-time clock (ports 70h/71h), read directly in
// BCD once the clock is not updating. The collector does it after the PLC display key, so
// that the DOS clock does not drift away from the battery clock over a long run.
#pragma once

#include <cstdint>

namespace machine {

inline constexpr uint16_t kCmosIndexPort = 0x70;
inline constexpr uint16_t kCmosDataPort = 0x71;

// Waits, without limit, until the clock reports no update in progress, then reads seconds,
// minutes, hours, day, month and year and sets the DOS date and time from them (hundredths
// 0). Year values above 50 are 19xx, 0 to 50 are 20xx.
void SyncClockFromRtc();
// (b shr 4) x 10 + (b and 0Fh): a nibble above 9 counts with its value.
uint16_t BcdToInt(uint8_t b);

}  // namespace machine
