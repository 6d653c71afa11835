// Head I/O cards: one per mixing head in the I/O space, head 1 at port 300h, head 2 at 380h.
// Register map (port = base + offset):
//   +00h  analog input: channel and conversion control written, 12-bit result read in two
//         bytes (the conversion sequence belongs to the analog measuring)
//   +04h  write: digital output byte, always the card's shadow byte; read: digital input
//         byte, active low: bit 0 mixing head open, bit 1 no-count (card 1), bit 3
//         open-mixing-head request, bit 7 early stop (card 1)
//   +08h, +0Ch, +10h  preset shot timer, low, middle and high byte; counts 10000 a second;
//         on reading only the low four bits of the high byte count and bit 3 is the sign
//   +14h, +15h, +16h, +17h  timer chip: counters 0, 1, 2 and the control word; counter 0
//         divides by 100 and counter 1 by 10, counter 2 counts down once a millisecond
// Output bits: 1-3 outputs 1-3 of card 1 (active low), 4 start pulse, 5 shot enable,
// 6 cleared at the start and set by the card interrupt, 7 set at the set-up.
#pragma once

#include <cstdint>

#include "platform/pascal/real6.h"

namespace machine {

inline constexpr uint16_t kIoCard1Base = 0x300;
inline constexpr uint16_t kIoCard2Base = 0x380;
inline constexpr uint16_t kIoAnalogOffset = 0x00;
inline constexpr uint16_t kIoDigitalOffset = 0x04;
inline constexpr uint16_t kIoCounter2Offset = 0x16;
inline constexpr uint16_t kIoTimerControlOffset = 0x17;

extern uint8_t& IoCard1OutputShadow;  // last value written to port 304h
extern uint8_t& IoCard2OutputShadow;  // last value written to port 384h
extern int32_t& PresetCount;          // count last loaded into a preset shot timer
extern int32_t& ShotTimerReading;     // value last read back from a preset shot timer

// Output bits 5-7 set and bit 4 cleared on both cards; the timer chips programmed.
void InitIoCards();

// Loads the preset shot timer with trunc(seconds x 10000); the fourth byte is not written.
void PresetShotTimer1(platform::Real6 seconds);
void PresetShotTimer2(platform::Real6 seconds);
// The part of the preset not yet run down, in tenths of a millisecond (20-bit signed).
int32_t ReadShotTimer1();
int32_t ReadShotTimer2();

// Counter 2 of both cards restarts from FFFFh.
void RestartCardTimers();

void StartShotHead1();
void StartShotHead2();
void StopShotHead1();
void StopShotHead2();

// Outputs 1, 2, 3 of card 1, active low.
void SetIoOutput1(bool on);
void SetIoOutput2(bool on);
void SetIoOutput3(bool on);

bool MixingHeadOpen(uint8_t head);
bool OpenMixingHeadInput(uint8_t head);
bool NoCountInput();
bool IoCardInput7();  // early stop

}  // namespace machine
