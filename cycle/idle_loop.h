// The idle loop and the start of a mould cycle. The idle loop waits for the machine's strobe
// (flow-counter card 1, input bit 0) and meanwhile keeps the process screen, the keys, the
// idle timers and the machine's requests served; the cycle start asks the PLC (or card 1) for
// the position of the mould in front of the machine, finds the mould, checks it, presets the
// shot timer, outputs the set flows and tells the PLC the mould's values in the robot
// telegram. The cycle then goes on to the wait for the mixing head, or gives up through the
// storing step or the reset step.
//
// PLC telegrams of the cycle start (words 16-bit, high byte first; byte offsets in the PLC
// receive or transmit buffer; with SINEC L1 each exchange moves the whole 64-byte buffers):
//   position    fetch, block = configuration byte 273, word 1, 26 bytes: 2-3 position
//               0..1999, 4-5 and 6-7 mould temperatures 1, 2 x 10 (signed), 8-9 flags
//               (value 2: no shot 2, value 4: no shot 3)
//   mould name  fetch, block = byte 274, word 4, 14 bytes: 0-1 main number, 2-3 sub
//               number, 4-13 ten characters; the name is "main.sub.characters"
//   barcode     fetch, block = byte 274, word 30, 6 ASCII digits: index 1 from byte 1,
//               index 2 from byte 0, index 3 from bytes 3 (tens) and 2, index 4 from 5 and 4
//   robot       send, block = byte 272, word 1, 26 bytes: FFFFh, robot number, 0, 0,
//               position, special-field number, FFFFh for separate parts (else 0), set mould
//               temperatures 1 and 2 x 10, mould number, the three set temperatures x 10
// Values x 10 are rounded half away from zero and held to the 16-bit range (a negative
// value goes out as its two's complement).
//
// The cycle variables it sets are declared in cycle/cycle_variables.h, the page requests in
// cycle/page_requests.h.
#pragma once

#include <cstdint>
#include <string>

#include "platform/pascal/real6.h"

namespace cycle {

inline constexpr int kPositionTelegramBytes = 26;
inline constexpr int kMouldNameTelegramBytes = 14;
inline constexpr int kBarcodeTelegramBytes = 6;
inline constexpr int kRobotTelegramBytes = 26;
inline constexpr uint8_t kPositionWord = 1;
inline constexpr uint8_t kMouldNameWord = 4;
inline constexpr uint8_t kBarcodeWord = 30;
inline constexpr uint8_t kRobotWord = 1;

// The steps of the machine cycle, each leading to the next one it names.
enum class CycleStep : uint8_t {
  Idle,           // idle entry, then idle passes until the strobe
  Start,          // the cycle start
  WaitForMkOpen,  // the shot sequence
  Storing,        // storing step, which goes on to the reset step
  Reset,          // reset step, back to the idle entry
};

// The machine cycle without end, from the idle entry.
[[noreturn]] void IdleLoop();
// Runs one step and names the next.
CycleStep RunCycleStep(CycleStep step);

// Idle entry: the start of the transmit buffer and the cycle's flags cleared.
void IdleEntry();
// One idle pass: Idle (no strobe, pass again), Start (a strobe) or Reset (a key ended the
// cycle).
CycleStep IdlePass();
// The cycle start, from the strobe to the wait for MK open.
CycleStep CycleStart();
// Faulty-shot abort with the code: the code alone in the error buffer, the faulty-shot
// handler, the shot record; leads to the storing step.
CycleStep FaultyShotAbort(uint16_t code);

// The value x 10 as a PLC word: rounded half away from zero, held to -32768..65535, a
// negative value as its two's complement.
uint16_t TenfoldWord(const platform::Real6& value);
// The mould name of a mould-name telegram in the receive buffer.
std::string MouldNameFromTelegram();
// The barcode indices from a barcode telegram in the receive buffer; an index with a byte
// below "0", or whose value would not fit a byte, keeps its value.
void TakeBarcodeIndices();
// Bytes 0 to 25 of the transmit buffer := the robot telegram of the current mould.
void BuildRobotTelegram();

}  // namespace cycle
