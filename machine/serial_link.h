// Serial port and 3964R/RK512 link: the PLC's serial port (COM1 or COM2) driven at the
// UART's registers, polled; the byte primitives that both PLC protocols use (send and
// receive with block-check accumulation, line break, flush, abort); and the 3964R
// procedure with RK512 fetch and send telegrams and their retries. Also home of the two
// PLC data buffers that every PLC exchange moves.
#pragma once

#include <cstdint>

#include "platform/pascal/checked_array.h"

namespace machine {

// 64 bytes of PLC data; PLC words in it are 16-bit, high byte first.
using PlcBuffer = platform::Array<uint8_t, 0, 63>;

// Control characters of the 3964R procedure.
inline constexpr uint8_t kStx = 0x02;
inline constexpr uint8_t kEtx = 0x03;
inline constexpr uint8_t kDle = 0x10;
inline constexpr uint8_t kNak = 0x15;

// UART line control in normal operation: 8 data bits, even parity, 2 stop bits.
inline constexpr uint8_t SerialLineFormat = 0x1F;

extern uint16_t& PlcPortBase;         // 3F8h (COM1) or 2F8h (COM2)
extern bool& CompaqBios;              // the BIOS signature at F000:FFEA reads "COMPAQ"
extern uint8_t& TxChecksum;           // XOR of the bytes sent since a caller set it to 0
extern uint8_t& RxChecksum;           // XOR of the bytes received since a caller set it to 0
extern uint32_t& Rk512ErrorCount;     // failed 3964R attempts since start-up
extern PlcBuffer& PlcTransmitBuffer;  // data of a send telegram (and of a SINEC L1 request)
extern PlcBuffer& PlcReceiveBuffer;   // data of the last fetch (or SINEC L1) answer

// A PLC word of the receive buffer at byte `at`: the PLC sends the high byte first.
inline uint16_t PlcReceivedWord(int at) {
  return static_cast<uint16_t>(PlcReceiveBuffer[at] << 8 | PlcReceiveBuffer[at + 1]);
}

// Chooses COM1 or COM2 and programs the UART for 9600 baud, 8E2, no interrupts.
void InitSerialPort();
// Reads and drops received bytes until none is waiting (at least one read).
void FlushSerialInput();
void SetBreak();
void ClearBreak();
// Waits (a counted number of status reads) for one byte; false on time-out, or when
// `compare` is set and the byte differs from `expected`. The byte enters RxChecksum always.
bool ReceiveByte(uint8_t& value, uint8_t expected, bool compare);
// Waits for the transmitter, sends the byte and pauses 2 ms; false when the transmitter
// does not become empty (nothing sent then).
bool SendByte(uint8_t value);
// One RK512 fetch exchange; the data go to PlcReceiveBuffer[0 .. count-1].
bool Rk512Fetch(uint8_t block, uint8_t word, uint8_t count);
// One RK512 send exchange with the data of PlcTransmitBuffer[0 .. count-1].
bool Rk512Send(uint8_t block, uint8_t word, uint8_t count);
// The exchanges with up to five attempts, a 200 ms break after each failed one.
bool PlcFetch(uint8_t block, uint8_t word, uint8_t count);
bool PlcSend(uint8_t block, uint8_t word, uint8_t count);
// Break for 5 ms, then DLE and NAK: tells the PLC that the PC gave the exchange up.
void AbortLink();

}  // namespace machine
