// The serial link to the robot controller on COM1: the UART driven through its registers,
// polled, without interrupts and without handshake, at 4800 baud, 8 data bits, 2 stop bits,
// no parity. Every byte the PC sends comes back from the robot as its echo:
//
//   byte           meaning                        followed by
//   00h            ping (any answer will do)      -
//   'L'            the robot sends one bank       program 1..30, bank 0 or 1
//   'S'            the robot takes one bank       program 1..30, bank 0 or 1
//   'Q'            the backup program ends        -
//
// A command byte and its two parameter bytes each go out after a 500 ms pause and are
// echoed. Then the 3998 bytes of the bank follow in row order, strictly one byte out, one
// byte back: in an upload the robot sends and the PC echoes, in a download the PC sends and
// the robot echoes. A wait for a byte gives up after 65534 line-status reads (about 65 ms on
// the PC's bus; a character takes 2.3 ms): then "no connection" stands at (45,13) of the
// main window until a byte comes, and Esc, if pressed then, ends the program.
//
// A command byte whose echo comes after the time-out is sent again, and a robot that was
// only slow takes the second byte as the next one of the command: the transfer is out of
// step. So is one with an echo that differs from the byte sent. Such a transfer is marked
// failed (TransferFailed), and from then on a wait for a data byte ends at its time-out
// instead of waiting for the robot: an upload gives up the rest of its bank, a download
// gives up that echo and sends the next byte.
#pragma once

#include <cstdint>

namespace robot {

// COM1 registers.
inline constexpr uint16_t kRobotData = 0x3F8;  // receive buffer / transmit holding, divisor low
inline constexpr uint16_t kRobotIer = 0x3F9;   // interrupt enable, divisor high
inline constexpr uint16_t kRobotLcr = 0x3FB;
inline constexpr uint16_t kRobotMcr = 0x3FC;
inline constexpr uint16_t kRobotLsr = 0x3FD;  // bit 0 byte received, bit 5 holding empty

inline constexpr int kBankBytes = 3998;

// True while "no connection" stands on the screen.
extern bool& NoConnectionShown;
// Set when a transfer went out of step or an echo differed: a command byte was sent again
// after the echo of the one before had come (the robot takes it as one more byte), or an
// echo differed from the byte sent. What the transfers moved since the caller cleared it
// cannot be trusted.
extern bool& TransferFailed;
// The poll counter that every wait for a byte counts down.
extern uint16_t& PollCounter;

// Divisor 24 (4800 baud), 8N2, no UART interrupts, RTS on, DTR and OUT2 off.
void InitRobotPort();
// One idle ping of the menu: 200 ms, then 00h out and one byte back (or "no connection").
void PingRobot();
// One command or parameter byte with its 500 ms pause; sent again after every time-out
// until a byte comes back; "echo error ......" at the cursor when it is not the byte sent.
// Marks the transfer failed as told above.
void SendCommandByte(uint8_t b);
// Bank 0 or 1 of program 1..30 from the robot into the program image (program 0: the window
// is only cleared).
void ReceiveBank(uint16_t program, uint16_t bank);
// Bank 0 or 1 of the program image into program 1..30 of the robot (program 0: as above).
void SendBank(uint16_t program, uint16_t bank);
// "no connection" on; a key waiting is read (Esc ends the program with exit code 0); 500 ms.
void ShowNoConnection();
// "no connection" off; 500 ms.
void ClearNoConnection();

}  // namespace robot
