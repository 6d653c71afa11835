// The telegrams the cycle exchanges with the PLC on its way (the position, the mould name,
// the barcode, the robot telegram, the open-MK clear block, the end-of-cycle exchange):
// "PLC Communikation" stands on the status line while one runs, and a failed one shows the
// system error of its step.
#pragma once

#include <cstdint>

namespace cycle {

// Runs one telegram; false, with system error `systemError` shown, when it failed.
bool CommunicateWithPlc(uint8_t systemError, bool (*telegram)());

// The exchange over the configured protocol: with 3964R `telegram` (system error
// `error3964R` when it fails), with SINEC L1 the whole 64-byte exchange (`errorSinecL1`);
// with neither, nothing, and true.
bool ExchangeOverPlcProtocol(bool (*telegram)(), uint8_t error3964R, uint8_t errorSinecL1);

}  // namespace cycle
