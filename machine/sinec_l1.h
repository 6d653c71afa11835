// SINEC L1 link: when the configuration selects it instead of 3964R, every PLC exchange of
// the cycle is one master exchange with a fixed slave: the PC's request carries the
// transmit buffer, the slave's answer fills the receive buffer. Runs on the serial port and
// byte primitives of the 3964R link.
#pragma once

#include <cstdint>

namespace machine {

inline constexpr uint16_t SinecL1SlaveAddress = 4;  // its low byte is sent

extern uint8_t& SinecL1AnswerLength;  // data length the slave announced in its last answer
extern uint32_t& SinecL1ErrorCount;   // failed exchanges since start-up
extern uint32_t& SinecL1ShortCount;   // attempts whose answer was shorter than 64 bytes

// One exchange: sends PlcTransmitBuffer[0 .. n-1], takes the answer into PlcReceiveBuffer.
// The keyboard interrupt is masked meanwhile.
bool SinecL1Exchange(uint8_t n);
// Clears receive buffer bytes 0 to 62, then up to five exchanges until one brings a full
// 64-byte answer.
bool SinecL1Transfer(uint8_t n);

}  // namespace machine
