// The key dispatcher: once in every pass of the idle loop and of the wait for the mixing head
// (never during a shot, so keys typed then wait in the keyboard buffer) it takes at most one
// waiting key and runs what the key selects, journalling a SystemEvent around each page:
//   Esc     set points reset, configuration reloaded, setup menu           ends the cycle
//   Ctrl-L  control-log page, when the control log is on (event 52)         ends the cycle
//   F4      PLC display page, when configured and allowed (event 53); the DOS clock is then
//           set from the CMOS clock, also when the page was refused
//   F3      error-buffer page (event 54)
//   F7..F10 the editor on TEXTF7.TXT .. TEXTF10.TXT (events 55..58)
//   Ctrl-G  the Ctrl-G action (event 59)                                      ends the cycle
//   F5      the F5 switch of the process screen toggles
// Every other key is dropped. Flow-counter output 5 is off while a page, menu or editor is
// open, except the PLC display page, which runs with it on. In every call, key or not, the
// IU log image is written when it was changed.
#pragma once

#include <cstdint>

namespace cycle {

// The key read last (scan code x 256 + character).
extern uint16_t& LastKeyWord;
// When the PLC display page was last left, seconds of the day.
extern int32_t& PlcPageTime;

// Takes the key that waits, if any, and acts on it; True when the caller must give up the
// running cycle (it goes to the reset step).
bool KeyDispatcher();

}  // namespace cycle
