/*
 * Wraps a PLC telegram with its status text and its error display. ExchangeOverPlcProtocol picks
 * the telegram and error code by the configured protocol and hands both to CommunicateWithPlc.
 */
#include "cycle/plc_communication.h"

#include "cycle/process_screen.h"
#include "machine/sinec_l1.h"
#include "services/config_records.h"
#include "services/message_boxes.h"
#include "services/variant.h"

namespace cycle {

namespace {
const services::VariantText kPlcCommunication = {"PLC Communikation", "Comunicacion PLC "};

constexpr uint8_t kSinecL1WindowBytes = 64;
}  // namespace

bool CommunicateWithPlc(uint8_t systemError, bool (*telegram)()) {
  ShowStatusText(kPlcCommunication());
  if (telegram()) return true;
  services::ShowSystemError(systemError);
  return false;
}

bool ExchangeOverPlcProtocol(bool (*telegram)(), uint8_t error3964R, uint8_t errorSinecL1) {
  const uint8_t protocol = services::ConfigRecord.PlcProtocol;
  if (protocol == services::kProtocol3964R) return CommunicateWithPlc(error3964R, telegram);
  // The caller's telegram is not used here. The lambda captures nothing, so that it converts to
  // the plain function pointer.
  if (protocol == services::kProtocolSinecL1)
    return CommunicateWithPlc(errorSinecL1,
                              [] { return machine::SinecL1Transfer(kSinecL1WindowBytes); });
  return true;
}

}  // namespace cycle
