// The SINEC L1 receiver against a slave played from the input: one exchange of the transmit
// buffer, its length (1 to 64) chosen by the first input byte.
#include "fuzz/fuzz_pc.h"
#include "machine/serial_link.h"
#include "machine/sinec_l1.h"
#include "services/config_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const uint8_t length = uint8_t(1 + data[0] % 64);
  fuzz::ScriptedPeer slave(fuzz::Bytes(data + 1, size - 1));
  fuzz::FuzzPc pc;
  services::ConfigRecord.PlcOnCom1 = 1;
  services::ConfigRecord.PlcProtocol = services::kProtocolSinecL1;
  auto line = pc.Pc().uart[0]->Connect(slave);
  pc.Run([length] {
    machine::InitSerialPort();
    for (int i = 0; i < 64; ++i) machine::PlcTransmitBuffer[i] = static_cast<uint8_t>(7 * i);
    machine::SinecL1Exchange(length);
  });
  return 0;
}
