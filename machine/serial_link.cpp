#include "machine/serial_link.h"

#include "cycle/command_line.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "services/config_records.h"
#include "services/startup_units.h"

namespace machine {

namespace {

struct SerialLinkState {
  uint16_t portBase = 0x2F8;
  bool compaqBios = false;
  uint8_t txChecksum = 0;
  uint8_t rxChecksum = 0;
  uint32_t rk512Errors = 0;
  PlcBuffer transmit{};
  PlcBuffer receive{};
};
platform::Global<SerialLinkState> linkState;

// UART registers, as offsets from the port base.
constexpr uint16_t kData = 0;
constexpr uint16_t kInterruptEnable = 1;
constexpr uint16_t kLineControl = 3;
constexpr uint16_t kModemControl = 4;
constexpr uint16_t kLineStatus = 5;
constexpr uint8_t kDataReady = 0x01;
constexpr uint8_t kHoldingEmpty = 0x20;

// A wait is counted in status reads, not in time: at most 65534 reads of line status.
constexpr uint16_t kPollStart = 65535;

uint8_t InReg(uint16_t reg) {
  return platform::In8(static_cast<uint16_t>(PlcPortBase + reg));
}
void OutReg(uint16_t reg, uint8_t value) {
  platform::Out8(static_cast<uint16_t>(PlcPortBase + reg), value);
}

bool WaitForStatus(uint8_t bit) {
  uint16_t counter = kPollStart;
  for (;;) {
    --counter;
    if (counter == 0) return false;
    if (InReg(kLineStatus) & bit) return true;
  }
}

bool Expect(uint8_t expected) {
  uint8_t value;
  return ReceiveByte(value, expected, true);
}

// A byte of the telegram proper: DLE goes out twice, and both enter the block check.
bool SendDoubled(uint8_t value) {
  if (!SendByte(value)) return false;
  return value != kDle || SendByte(value);
}

bool SendHeader(uint8_t kind, uint8_t block, uint8_t word, uint8_t count) {
  const uint8_t header[10] = {
      0x00, 0x00, kind, 'D', block, word, 0x00, static_cast<uint8_t>(count / 2), 0xFF, 0xFF};
  for (uint8_t b : header)
    if (!SendDoubled(b)) return false;
  return true;
}

// Connection request: NAK clears whatever the PLC was waiting for, STX asks to send, and
// the PLC's DLE grants it.
bool Connect() {
  FlushSerialInput();
  if (!SendByte(kNak) || !SendByte(kStx)) return false;
  return Expect(kDle);
}

// Sends DLE, ETX and the block check that closes a telegram.
bool CloseTelegram() {
  if (!SendByte(kDle) || !SendByte(kEtx)) return false;
  return SendByte(TxChecksum);
}

// The PLC's reaction telegram opens with its own STX, granted by our DLE, and four zero
// bytes (the last one the PLC's error number).
bool ReceiveReactionHeader() {
  if (!Expect(kDle) || !Expect(kStx)) return false;
  if (!SendByte(kDle)) return false;
  RxChecksum = 0;
  for (int i = 0; i < 4; ++i)
    if (!Expect(0x00)) return false;
  return true;
}

bool ReceiveReactionEnd() {
  if (!Expect(kDle) || !Expect(kEtx)) return false;
  if (!Expect(RxChecksum)) return false;
  return SendByte(kDle);
}

void FailedAttempt() {
  ++Rk512ErrorCount;
  SetBreak();
  platform::kit::Delay(200);
  ClearBreak();
  platform::kit::Delay(1);
}

}  // namespace

uint16_t& PlcPortBase = linkState->portBase;
bool& CompaqBios = linkState->compaqBios;
uint8_t& TxChecksum = linkState->txChecksum;
uint8_t& RxChecksum = linkState->rxChecksum;
uint32_t& Rk512ErrorCount = linkState->rk512Errors;
PlcBuffer& PlcTransmitBuffer = linkState->transmit;
PlcBuffer& PlcReceiveBuffer = linkState->receive;

void InitSerialPort() {
  static const char kSignature[] = "COMPAQ";
  bool equal = true;
  for (uint16_t i = 0; i < 6; ++i)
    if (platform::MemRead8(0xF000, static_cast<uint16_t>(0xFFEA + i)) !=
        static_cast<uint8_t>(kSignature[i]))
      equal = false;
  CompaqBios = equal;
  PlcPortBase = (services::ConfigRecord.PlcOnCom1 != 0 && cycle::NoPlcFlag == 0) ? 0x3F8 : 0x2F8;
  // Under this BIOS signature the PLC is always on COM1, and a high tone says so.
  if (CompaqBios) {
    services::Beep(6000, 200);
    PlcPortBase = 0x3F8;
  }
  OutReg(kLineControl, 0x80);
  OutReg(kInterruptEnable, 0x00);
  OutReg(kData, 0x0C);  // divisor 12: 9600 baud
  OutReg(kLineControl, SerialLineFormat);
  OutReg(kInterruptEnable, 0x00);
  OutReg(kModemControl, 0x02);  // RTS on, DTR and OUT2 off
}

void FlushSerialInput() {
  do {
    InReg(kData);
  } while (InReg(kLineStatus) & kDataReady);
}

void SetBreak() {
  OutReg(kLineControl, SerialLineFormat | 0x40);
}

void ClearBreak() {
  OutReg(kLineControl, SerialLineFormat);
}

bool ReceiveByte(uint8_t& value, uint8_t expected, bool compare) {
  bool result = WaitForStatus(kDataReady);
  value = InReg(kData);
  if (compare && value != expected) result = false;
  RxChecksum ^= value;
  return result;
}

bool SendByte(uint8_t value) {
  if (!WaitForStatus(kHoldingEmpty)) return false;
  OutReg(kData, value);
  TxChecksum ^= value;
  platform::kit::Delay(2);
  return true;
}

bool Rk512Fetch(uint8_t block, uint8_t word, uint8_t count) {
  if (!Connect()) return false;
  TxChecksum = 0;
  if (!SendHeader('E', block, word, count)) return false;
  if (!CloseTelegram()) return false;
  if (!ReceiveReactionHeader()) return false;
  for (int i = 0; i < count; ++i) {
    uint8_t value;
    if (!ReceiveByte(value, 0, false)) return false;
    // The PLC doubles a data byte DLE; the second one is the one kept.
    if (value == kDle && !ReceiveByte(value, 0, false)) return false;
    PlcReceiveBuffer[i] = value;
  }
  return ReceiveReactionEnd();
}

bool Rk512Send(uint8_t block, uint8_t word, uint8_t count) {
  if (!Connect()) return false;
  TxChecksum = 0;
  if (!SendHeader('A', block, word, count)) return false;
  for (int i = 0; i < count; ++i)
    if (!SendDoubled(PlcTransmitBuffer[i])) return false;
  if (!CloseTelegram()) return false;
  if (!ReceiveReactionHeader()) return false;
  return ReceiveReactionEnd();
}

bool PlcFetch(uint8_t block, uint8_t word, uint8_t count) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Rk512Fetch(block, word, count)) return true;
    FailedAttempt();
  }
  return false;
}

bool PlcSend(uint8_t block, uint8_t word, uint8_t count) {
  for (int attempt = 0; attempt < 5; ++attempt) {
    if (Rk512Send(block, word, count)) return true;
    FailedAttempt();
  }
  return false;
}

void AbortLink() {
  SetBreak();
  platform::kit::Delay(5);
  ClearBreak();
  platform::kit::Delay(1);
  SendByte(kDle);
  SendByte(kNak);
  platform::kit::Delay(1);
}

}  // namespace machine
