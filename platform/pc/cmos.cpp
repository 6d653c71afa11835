#include "platform/pc/cmos.h"

#include "platform/pc/calendar.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"

namespace platform {

namespace {
constexpr uint8_t kStatusB24Hour = 0x02;
constexpr uint8_t kStatusBBinary = 0x04;
}  // namespace

Cmos::Cmos(Pc& thePc) : pc_(thePc) {
  for (int& r : raw_) r = -1;
  ram_[0x0A] = 0x26;  // 32.768 kHz time base, 1024 Hz rate
  ram_[0x0B] = kStatusB24Hour;
  ram_[0x0D] = 0x80;  // battery good
  ram_[0x10] = 0x40;  // one 1.44 MB diskette
  ram_[0x12] = 0xF0;  // hard disk of a user type
  ram_[0x14] = 0x0D;  // equipment: diskette, colour display, keyboard
  ram_[0x15] = 0x80;  // 640 KB of base memory
  ram_[0x16] = 0x02;
  ports_ = pc_.bus.RegisterPorts(0x70, 0x71, this);
}

Cmos::~Cmos() = default;

uint8_t Cmos::In8(uint16_t port) {
  if (port != 0x71) return 0xFF;
  if (index_ != 0x0A) return Register(index_);
  ++statusAReads_;
  uint8_t v = Register(index_);
  if (updateStuckReads_ != 0) {
    if (updateStuckReads_ > 0) --updateStuckReads_;
    v |= 0x80;
  }
  return v;
}

void Cmos::Out8(uint16_t port, uint8_t value) {
  if (port == 0x70)
    index_ = value & 0x7F;  // bit 7 masks the NMI
  else
    SetRegister(index_, value);
}

void Cmos::SetRawRegister(uint8_t index, int value) {
  raw_[index & 0x7F] = value;
}

uint8_t Cmos::Encode(int value) const {
  if (ram_[0x0B] & kStatusBBinary) return static_cast<uint8_t>(value);
  return static_cast<uint8_t>((value / 10 % 10) << 4 | (value % 10));
}

// A nibble above 9 counts with its value, as a program decoding by hand would take it.
int Cmos::Decode(uint8_t value) const {
  if (ram_[0x0B] & kStatusBBinary) return value;
  return (value >> 4) * 10 + (value & 0x0F);
}

uint8_t Cmos::EncodeHour(int hour) const {
  if (ram_[0x0B] & kStatusB24Hour) return Encode(hour);
  int h12 = hour % 12 == 0 ? 12 : hour % 12;
  return static_cast<uint8_t>(Encode(h12) | (hour >= 12 ? 0x80 : 0));
}

int Cmos::DecodeHour(uint8_t value) const {
  if (ram_[0x0B] & kStatusB24Hour) return Decode(value);
  int h = Decode(value & 0x7F) % 12;
  return (value & 0x80) ? h + 12 : h;
}

uint8_t Cmos::Register(uint8_t index) {
  index &= 0x7F;
  if (raw_[index] >= 0) return static_cast<uint8_t>(raw_[index]);
  int64_t now = CmosNowNs();
  DateTime t = ToDateTime(now);
  switch (index) {
    case 0x00:
      return Encode(t.second);
    case 0x02:
      return Encode(t.minute);
    case 0x04:
      return EncodeHour(t.hour);
    case 0x06:
      return Encode(t.dayOfWeek + 1);
    case 0x07:
      return Encode(t.day);
    case 0x08:
      return Encode(t.month);
    case 0x09:
      return Encode(t.year % 100);
    case 0x32:
      return Encode(t.year / 100);
    case 0x0A: {
      // The update of the time registers starts 244 us before the second turns.
      int64_t intoSecond = ((now % kNsPerSecond) + kNsPerSecond) % kNsPerSecond;
      bool updating = intoSecond >= kNsPerSecond - kCmosUpdateWindowNs;
      return static_cast<uint8_t>((ram_[0x0A] & 0x7F) | (updating ? 0x80 : 0));
    }
    case 0x0C:
      return 0x00;  // no interrupt flags
    case 0x0D:
      return 0x80;
    default:
      return ram_[index];
  }
}

void Cmos::SetRegister(uint8_t index, uint8_t value) {
  index &= 0x7F;
  DateTime t = ToDateTime(CmosNowNs());
  bool timeChanged = true;
  switch (index) {
    case 0x00:
      t.second = Decode(value);
      break;
    case 0x02:
      t.minute = Decode(value);
      break;
    case 0x04:
      t.hour = DecodeHour(value);
      break;
    case 0x07:
      t.day = Decode(value);
      break;
    case 0x08:
      t.month = Decode(value);
      break;
    case 0x09:
      t.year = t.year / 100 * 100 + Decode(value) % 100;
      break;
    case 0x32:
      t.year = Decode(value) * 100 + t.year % 100;
      break;
    case 0x0A:
      ram_[0x0A] = value & 0x7F;
      return;  // bit 7 is read-only
    case 0x0C:
    case 0x0D:
      return;  // read-only
    default:
      ram_[index] = value;
      timeChanged = false;
  }
  if (!timeChanged) return;
  // A write that makes no valid time leaves the clock as it was; a valid one keeps the
  // part of the second the clock is in.
  if (t.second > 59 || t.minute > 59 || t.hour > 23 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > 31)
    return;
  int64_t fraction = ((CmosNowNs() % kNsPerSecond) + kNsPerSecond) % kNsPerSecond;
  t.hundredths = 0;
  SetCmosNow(FromDateTime(t) + fraction);
}

}  // namespace platform
