// The 3964R/RK512 receiver against a PLC played from the input: one fetch or send exchange
// as the collector makes them, its kind and size chosen by the first input byte.
#include "fuzz/fuzz_pc.h"
#include "machine/serial_link.h"
#include "services/config_records.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static constexpr uint8_t kCounts[] = {6, 14, 26, 64};
  const uint8_t count = kCounts[data[0] & 3];
  const bool send = data[0] & 4;
  fuzz::ScriptedPeer plc(fuzz::Bytes(data + 1, size - 1));
  fuzz::FuzzPc pc;
  services::ConfigRecord.PlcOnCom1 = 1;
  auto line = pc.Pc().uart[0]->Connect(plc);
  pc.Run([count, send] {
    machine::InitSerialPort();
    if (send)
      machine::Rk512Send(0x21, 1, count);
    else
      machine::Rk512Fetch(0x21, 1, count);
  });
  return 0;
}
