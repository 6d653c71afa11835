// The error-buffer unit (ErrorBufferUnit): the faulty-shot handler, which keeps the alarm
// codes of the last faulty shot and sounds the alarm tone; the error-buffer page (F3), which
// shows those codes and, paged, the PLC events with their texts from "ErrText.dat"; and the
// stop test of the cycle's wait loops, which watches the machine's stop input (flow-counter
// input 6, card 1 input bit 6, active low).
#pragma once

#include <cstdint>
#include <string>

#include "platform/pascal/checked_array.h"

namespace cycle {

// The alarm codes of the last shot the cycle gave up as faulty.
struct FaultyShotRecord {
  bool Present = false;
  uint16_t Mould = 0;
  uint8_t Shot = 0;
  uint16_t Day = 0;     // DayNumber
  int32_t Seconds = 0;  // SecondsOfDay
  uint16_t CodeCount = 0;
  platform::Array<uint16_t, 0, 50> Codes;
};
extern FaultyShotRecord& LastFaultyShot;
// Faulty shots handled since the start.
extern uint32_t& FaultyShotCount;
// A stop request seen on the stop input and not yet acknowledged.
extern bool& StopLatched;

// The text of any code of "ErrText.dat" (alarm codes above 255 included: PLC fault 1000 + n,
// message 2000 + n). Unlike LookupErrorText it shows no box: a missing file or a code
// without a line gives false.
bool FindErrorText(uint16_t number, std::string& text);

// The text of the code, or "(no text)".
std::string ErrorTextOrNone(uint16_t number);

// A day and a time as the error-buffer and warning pages show them: "dd/mm/yyyy hh:mm:ss".
std::string DayAndTime(uint16_t day, int32_t seconds);

// Called after the alarm codes are in the ErrorBuffer and before the shot record is saved;
// leaves the buffer as it is.
void HandleFaultyShot();
// F3: the page over the process screen until Esc or Enter; the screen comes back.
void ShowErrorBufferPage();
// The stop test. A = 1 while a cycle runs: True when a stop request is latched. A = 0 (no
// cycle to end): True when a latched request's input has been released again. B = 1: a True
// result acknowledges the request; B = 0 leaves it latched. A request is journalled as
// SystemEvent 61, flag 1 when first seen and flag 0 when acknowledged.
bool StopRequested(uint8_t A, uint8_t B);

}  // namespace cycle
