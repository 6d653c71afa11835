/*
 * Drives the two head cards through one set of helpers that take a port base and, for outputs, a
 * shadow byte; the public functions just choose the card. Reading the digital port gives the
 * inputs, so the output state exists only in the shadow, and each change alters the shadow first
 * and then writes it whole. InitIoCards has to come before the timers are used, since it programs
 * the timer chips. PresetCount and ShotTimerReading are shared by both cards and hold the value of
 * whichever was handled last.
 */
#include "machine/io_cards.h"

#include "platform/module_state.h"
#include "platform/pc/pc.h"

namespace machine {

namespace {
struct IoCardState {
  uint8_t shadow1 = 0;
  uint8_t shadow2 = 0;
  int32_t presetCount = 0;
  int32_t shotTimerReading = 0;
};
platform::Global<IoCardState> ioCards;

uint16_t Port(uint16_t base, uint16_t offset) {
  return static_cast<uint16_t>(base + offset);
}

void WriteShadow(uint16_t base, uint8_t& shadow) {
  platform::Out8(Port(base, kIoDigitalOffset), shadow);
}

void SetBit(uint8_t& shadow, int bit) {
  shadow = static_cast<uint8_t>(shadow | (1u << bit));
}
void ClearBit(uint8_t& shadow, int bit) {
  shadow = static_cast<uint8_t>(shadow & ~(1u << bit));
}

void InitCard(uint16_t base, uint8_t& shadow) {
  // Bits 0 to 3 keep their shadow value, so a repeated set-up does not switch outputs 1 to 3.
  shadow = static_cast<uint8_t>((shadow | 0xE0) & 0xEF);
  WriteShadow(base, shadow);
  // Counters 0 and 1: rate dividers (mode 3); counter 2: the millisecond count (mode 4).
  platform::Out8(Port(base, kIoTimerControlOffset), 0x36);
  platform::Out8(Port(base, kIoTimerControlOffset), 0x76);
  platform::Out8(Port(base, kIoTimerControlOffset), 0xB8);
  // Each count goes out as low byte, then high byte: 0064h is 100, and 000Ah below is 10.
  platform::Out8(Port(base, 0x14), 0x64);
  platform::Out8(Port(base, 0x14), 0x00);
  platform::Out8(Port(base, 0x15), 0x0A);
  platform::Out8(Port(base, 0x15), 0x00);
  platform::Out8(Port(base, kIoCounter2Offset), 0xFF);
  platform::Out8(Port(base, kIoCounter2Offset), 0xFF);
}

// 1.5 s gives 15000 = 3A98h, written as 98h, 3Ah, 00h. Counts above 7FFFFh (52.4287 s) set bit 19
// and would read back as negative.
void Preset(uint16_t base, platform::Real6 seconds) {
  PresetCount = platform::Trunc(seconds * platform::Real6(10000));
  uint32_t count = static_cast<uint32_t>(PresetCount);
  platform::Out8(Port(base, 0x08), static_cast<uint8_t>(count));
  platform::Out8(Port(base, 0x0C), static_cast<uint8_t>(count >> 8));
  platform::Out8(Port(base, 0x10), static_cast<uint8_t>(count >> 16));
}

int32_t ReadBack(uint16_t base) {
  uint32_t low = platform::In8(Port(base, 0x08));
  uint32_t middle = platform::In8(Port(base, 0x0C));
  // The upper four bits are not part of the count and must not reach the result.
  uint32_t high = platform::In8(Port(base, 0x10)) & 0x0Fu;
  uint32_t top = 0;
  // Extends the sign to 32 bits: FFh, FFh, 0Fh becomes FFFFFFFFh, which is -1, a tenth of a
  // millisecond past the preset.
  if (high & 0x08) {  // bit 19: the count has run below 0
    high |= 0xF0;
    top = 0xFF;
  }
  ShotTimerReading = static_cast<int32_t>(low | (middle << 8) | (high << 16) | (top << 24));
  return ShotTimerReading;
}

// Enable on, then the start pulse on bit 4; bit 6 is cleared first.
void StartShot(uint16_t base, uint8_t& shadow) {
  // Every step is written separately, so the enable is on the port before the pulse rises. Bit 4
  // ends low, ready to rise again at the next start.
  ClearBit(shadow, 6);
  WriteShadow(base, shadow);
  SetBit(shadow, 5);
  WriteShadow(base, shadow);
  SetBit(shadow, 4);
  WriteShadow(base, shadow);
  ClearBit(shadow, 4);
  WriteShadow(base, shadow);
}

void StopShot(uint16_t base, uint8_t& shadow) {
  ClearBit(shadow, 5);
  WriteShadow(base, shadow);
}

void SetCard1Output(int bit, bool on) {
  if (on)
    ClearBit(IoCard1OutputShadow, bit);
  else
    SetBit(IoCard1OutputShadow, bit);
  WriteShadow(kIoCard1Base, IoCard1OutputShadow);
}

bool InputActive(uint16_t base, int bit) {
  return (platform::In8(Port(base, kIoDigitalOffset)) & (1u << bit)) == 0;
}

uint16_t HeadBase(uint8_t head) {
  return head == 1 ? kIoCard1Base : kIoCard2Base;
}
}  // namespace

// These references bind to fields of ioCards, so ioCards has to be defined above them.
uint8_t& IoCard1OutputShadow = ioCards->shadow1;
uint8_t& IoCard2OutputShadow = ioCards->shadow2;
int32_t& PresetCount = ioCards->presetCount;
int32_t& ShotTimerReading = ioCards->shotTimerReading;

void InitIoCards() {
  InitCard(kIoCard1Base, IoCard1OutputShadow);
  InitCard(kIoCard2Base, IoCard2OutputShadow);
}

void PresetShotTimer1(platform::Real6 seconds) {
  Preset(kIoCard1Base, seconds);
}
void PresetShotTimer2(platform::Real6 seconds) {
  Preset(kIoCard2Base, seconds);
}
int32_t ReadShotTimer1() {
  return ReadBack(kIoCard1Base);
}
int32_t ReadShotTimer2() {
  return ReadBack(kIoCard2Base);
}

// The two writes per card are the low and high half of one 16-bit count and must stay paired.
void RestartCardTimers() {
  platform::Out8(Port(kIoCard1Base, kIoCounter2Offset), 0xFF);
  platform::Out8(Port(kIoCard1Base, kIoCounter2Offset), 0xFF);
  platform::Out8(Port(kIoCard2Base, kIoCounter2Offset), 0xFF);
  platform::Out8(Port(kIoCard2Base, kIoCounter2Offset), 0xFF);
}

void StartShotHead1() {
  StartShot(kIoCard1Base, IoCard1OutputShadow);
}
void StartShotHead2() {
  StartShot(kIoCard2Base, IoCard2OutputShadow);
}
void StopShotHead1() {
  StopShot(kIoCard1Base, IoCard1OutputShadow);
}
void StopShotHead2() {
  StopShot(kIoCard2Base, IoCard2OutputShadow);
}

void SetIoOutput1(bool on) {
  SetCard1Output(1, on);
}
void SetIoOutput2(bool on) {
  SetCard1Output(2, on);
}
void SetIoOutput3(bool on) {
  SetCard1Output(3, on);
}

// Both heads use the same bit, each on its own card; a head number other than 1 reads card 2.
bool MixingHeadOpen(uint8_t head) {
  return InputActive(HeadBase(head), 0);
}
bool OpenMixingHeadInput(uint8_t head) {
  return InputActive(HeadBase(head), 3);
}
bool NoCountInput() {
  return InputActive(kIoCard1Base, 1);
}
bool IoCardInput7() {
  return InputActive(kIoCard1Base, 7);
}

}  // namespace machine
