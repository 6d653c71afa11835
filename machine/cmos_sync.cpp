#include "machine/cmos_sync.h"

#include "platform/dos/dos.h"
#include "platform/pc/pc.h"

namespace machine {

namespace {

constexpr uint8_t kStatusA = 0x0A;
constexpr uint8_t kUpdateInProgress = 0x80;

uint8_t ReadCmos(uint8_t index) {
  platform::Out8(kCmosIndexPort, index);
  return platform::In8(kCmosDataPort);
}

}  // namespace

uint16_t BcdToInt(uint8_t b) {
  return static_cast<uint16_t>((b >> 4) * 10 + (b & 0x0F));
}

void SyncClockFromRtc() {
  while (ReadCmos(kStatusA) & kUpdateInProgress) {
  }
  const uint8_t seconds = ReadCmos(0x00);
  const uint8_t minutes = ReadCmos(0x02);
  const uint8_t hours = ReadCmos(0x04);
  const uint8_t day = ReadCmos(0x07);
  const uint8_t month = ReadCmos(0x08);
  const uint8_t year = ReadCmos(0x09);
  const uint16_t yearValue = BcdToInt(year);
  const uint16_t fullYear =
      static_cast<uint16_t>(yearValue > 50 ? 1900 + yearValue : 2000 + yearValue);
  // DOS refuses a date or time that does not exist and keeps its own; nothing more to do.
  platform::dos::SetDate(fullYear, BcdToInt(month), BcdToInt(day));
  platform::dos::SetTime(BcdToInt(hours), BcdToInt(minutes), BcdToInt(seconds), 0);
}

}  // namespace machine
