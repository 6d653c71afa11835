/*
 * Carries out the PC's side of one exchange with the PLC slave as a fixed series of polled steps:
 * break, request, checked header and data, checked answer, closing bytes. The transfer function
 * repeats that exchange until a full answer arrives, and counts failures and short answers. The
 * transmit buffer must be filled first; the checksums are shared with the serial link, so their
 * resets here must stay in order.
 */
#include "machine/sinec_l1.h"

#include "machine/serial_link.h"
#include "platform/kit/crt.h"
#include "platform/module_state.h"
#include "platform/pc/clock.h"
#include "platform/pc/pc.h"
#include "services/startup_units.h"

namespace machine {

namespace {

struct SinecL1State {
  uint8_t answerLength = 0;
  uint32_t errors = 0;
  uint32_t shorts = 0;
};
platform::Global<SinecL1State> sinec;

constexpr uint16_t kPicMask = 0x21;
constexpr uint8_t kKeyboardIrq = 0x02;
constexpr uint8_t kRequest = 0x41;
constexpr uint8_t kAcknowledge = 0x01;
constexpr uint8_t kClose = 0x80;
constexpr uint8_t kAddress = SinecL1SlaveAddress & 0xFF;
constexpr uint8_t kFullAnswer = 64;

bool Expect(uint8_t expected) {
  uint8_t value;
  return ReceiveByte(value, expected, true);
}

bool Exchange(uint8_t n) {
  AbortLink();
  FlushSerialInput();
  SetBreak();
  platform::kit::Delay(5);
  ClearBreak();
  platform::kit::Delay(1);
  TxChecksum = 0;
  if (!SendByte(kRequest)) return false;
  if (!Expect(kAcknowledge)) {
    AbortLink();
    return false;
  }
  if (!SendByte(kAddress) || !SendByte(n)) return false;
  // The header check goes out but is not part of the data check.
  uint8_t headerCheck = TxChecksum;
  if (!SendByte(headerCheck)) return false;
  TxChecksum = headerCheck;
  // With n = 0 the header alone goes out, without the leading 00h, data or data check.
  if (n > 0) {
    if (!SendByte(0x00)) return false;
    for (int i = 0; i < n; ++i)
      if (!SendByte(PlcTransmitBuffer[i])) return false;
    if (!SendByte(TxChecksum)) return false;
  }
  RxChecksum = 0;
  uint8_t status;
  // Bit 0 set in the status byte ends the exchange before a length is read, so the previous answer
  // length stays.
  if (!ReceiveByte(status, 0, false) || (status & 0x01)) return false;
  if (!ReceiveByte(SinecL1AnswerLength, 0, false)) return false;
  uint8_t answerCheck = RxChecksum;
  if (!Expect(answerCheck)) return false;
  // Put back so that the check byte just received does not count towards the data check.
  RxChecksum = answerCheck;
  // An answer longer than the receive buffer is refused before any of it is stored.
  if (SinecL1AnswerLength > PlcBuffer::Count()) return false;
  // A zero length skips the data block but still closes and succeeds; the transfer function then
  // counts it as short.
  if (SinecL1AnswerLength > 0) {
    if (!Expect(0x00)) return false;
    for (int i = 0; i < SinecL1AnswerLength; ++i)
      if (!ReceiveByte(PlcReceiveBuffer[i], 0, false)) return false;
    if (!Expect(RxChecksum)) return false;
  }
  TxChecksum = 0;
  if (!SendByte(kAddress) || !SendByte(kClose)) return false;
  return SendByte(TxChecksum);
}

}  // namespace

uint8_t& SinecL1AnswerLength = sinec->answerLength;
uint32_t& SinecL1ErrorCount = sinec->errors;
uint32_t& SinecL1ShortCount = sinec->shorts;

bool SinecL1Exchange(uint8_t n) {
  // Keyboard interrupts would stretch the polled byte timing: masked for the exchange.
  platform::Out8(kPicMask, platform::In8(kPicMask) | kKeyboardIrq);
  // The early returns all lie inside this call, so the unmasking below follows every outcome.
  bool result = Exchange(n);
  platform::Out8(kPicMask, platform::In8(kPicMask) & static_cast<uint8_t>(~kKeyboardIrq));
  return result;
}

// On false the receive buffer may hold part of an answer: bytes are stored before their check
// arrives, and the clearing is done once, not per attempt.
bool SinecL1Transfer(uint8_t n) {
  for (int i = 0; i < 63; ++i) PlcReceiveBuffer[i] = 0;
  bool failed = true;
  for (int attempt = 0; attempt < 5; ++attempt) {
    failed = false;
    if (!SinecL1Exchange(n)) {
      failed = true;
      // One attempt can raise both counters: a length of 10 followed by a wrong check counts here
      // and as short below.
      ++SinecL1ErrorCount;
      SetBreak();
      platform::kit::Delay(150);
      services::Beep(2500, 50);
      ClearBreak();
      platform::kit::Delay(1);
    }
    // A short answer is a failed attempt too, even from a good exchange.
    if (SinecL1AnswerLength < kFullAnswer) {
      failed = true;
      ++SinecL1ShortCount;
      platform::kit::Delay(150);
      services::Beep(500, 50);
      platform::kit::Delay(1);
    }
    if (!failed) break;
  }
  return !failed;
}

}  // namespace machine
