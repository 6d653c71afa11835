#include "platform/pc/bios.h"

#include "platform/pc/calendar.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "platform/pc/pic.h"

namespace platform {

namespace {
constexpr uint32_t kDataBase = kBiosDataSegment * 16;
constexpr uint32_t kRomBase = kBiosRomSegment * 16;

void Put16(uint8_t* data, int offset, uint16_t value) {
  data[offset] = static_cast<uint8_t>(value & 0xFF);
  data[offset + 1] = static_cast<uint8_t>(value >> 8);
}

bool IsTickByte(uint32_t offset) {
  return offset >= kBiosTickOffset && offset <= kBiosMidnightOffset;
}
}  // namespace

Bios::Bios(Pc& thePc) : pc_(thePc) {
  Put16(data_, 0x00, 0x3F8);   // COM1
  Put16(data_, 0x02, 0x2F8);   // COM2
  Put16(data_, 0x08, 0x378);   // LPT1
  Put16(data_, 0x10, 0x4421);  // one printer, two serial ports, 80x25 colour, a diskette
  Put16(data_, 0x13, 640);     // kilobytes of base memory
  data_[0x49] = 3;             // video mode 80x25 colour text
  Put16(data_, 0x4A, 80);      // columns
  Put16(data_, 0x4C, 4096);    // bytes of a video page
  Put16(data_, 0x63, 0x3D4);   // CRT controller port
  data_[0x75] = 1;             // hard disks
  for (int i = 0; i < 4; ++i) data_[kBiosPrinterTimeoutOffset + i] = 20;
  for (int i = 0; i < 4; ++i) data_[0x7C + i] = 1;  // serial time-outs
  data_[0x84] = 24;                                 // text rows - 1
  Put16(data_, 0x85, 16);                           // character height

  signature_ = pc_.Setting("BIOS_SIGNATURE", "PC-BIO");
  signature_.resize(6, ' ');

  RebaseTicks();
  dataWindow_ = pc_.bus.RegisterWindow(kBiosDataSegment, 0x100, this);
  romWindow_ = pc_.bus.RegisterWindow(kBiosRomSegment, 0x10000, &romDevice_);
}

Bios::~Bios() = default;

uint8_t Bios::Read(uint32_t address) {
  uint32_t offset = (address - kDataBase) & 0xFF;
  // The timer interrupts that fell since the last look are counted (or left waiting).
  if (IsTickByte(offset) && pc_.pic) pc_.pic->Update();
  return data_[offset];
}

void Bios::Write(uint32_t address, uint8_t value) {
  uint32_t offset = (address - kDataBase) & 0xFF;
  if (IsTickByte(offset) && pc_.pic) pc_.pic->Update();
  data_[offset] = value;
}

uint32_t Bios::StoredTicks() const {
  const uint8_t* t = data_ + kBiosTickOffset;
  return static_cast<uint32_t>(t[0]) | (static_cast<uint32_t>(t[1]) << 8) |
         (static_cast<uint32_t>(t[2]) << 16) | (static_cast<uint32_t>(t[3]) << 24);
}

void Bios::StoreTicks(uint32_t ticks) {
  for (int i = 0; i < 4; ++i) data_[kBiosTickOffset + i] = static_cast<uint8_t>(ticks >> (8 * i));
}

uint32_t Bios::TickCount() {
  if (pc_.pic) pc_.pic->Update();
  return StoredTicks();
}

void Bios::SetTickCount(uint32_t ticks) {
  if (pc_.pic) pc_.pic->Update();
  StoreTicks(ticks);
}

void Bios::CountTicks(int64_t ticks) {
  if (ticks <= 0) return;
  uint32_t old = StoredTicks();
  // The handler restarts the count when it reaches exactly one day; a count that a program
  // put beyond it runs on until it wraps.
  if (old < kTicksPerDay && old + ticks >= kTicksPerDay) {
    StoreTicks(static_cast<uint32_t>((old + ticks - kTicksPerDay) % kTicksPerDay));
    data_[kBiosMidnightOffset] = 1;
  } else {
    StoreTicks(static_cast<uint32_t>(old + ticks));
  }
}

void Bios::RebaseTicks() {
  if (pc_.pic) pc_.pic->Update();
  constexpr int64_t day = 86400 * kNsPerSecond;
  int64_t ofDay = ((DosNowNs() % day) + day) % day;
  StoreTicks(static_cast<uint32_t>(NsToPitClocks(ofDay) / 65536));
}

std::string Bios::Signature() const {
  return signature_;
}

uint8_t Bios::Rom::Read(uint32_t address) {
  uint32_t offset = address - kRomBase;
  if (offset >= kBiosSignatureOffset && offset < kBiosSignatureOffset + 6)
    return static_cast<uint8_t>(bios_.signature_[offset - kBiosSignatureOffset]);
  static constexpr char kTail[] =
      "\xEA\x5B\xE0\x00\xF0"
      "01/01/90"
      "\xFF\xFC";  // FFF0-FFFE
  if (offset >= 0xFFF0 && offset < 0xFFFF) return static_cast<uint8_t>(kTail[offset - 0xFFF0]);
  return 0xFF;
}

}  // namespace platform
