// The dosing machine's PLC on the far end of the PC's serial line: a 3964R partner that serves
// RK512 fetch and send telegrams from data blocks it holds in memory, or a SINEC L1 slave that
// answers the PC's master request with its 64 data bytes. Faults can be switched on to see
// how the PC's side copes: silence, a wrong control character, a bad block check, a non-zero
// reaction byte, a short or over-long answer, a transmitter that never empties.
//
// Connect it to a port for as long as the handle lives: platform::pc().uart[0]->Connect(peer).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <vector>

#include "platform/pc/uart.h"

namespace sim {

// Auto serves whichever procedure the PC opens: STX starts a 3964R connection, 41h a
// SINEC L1 request.
enum class PlcProtocol : uint8_t { Auto, Rk512, SinecL1 };

enum class PlcFault : uint8_t {
  None,
  Silence,           // no answer at all to the connection request (3964R STX, SINEC L1 41h)
  WrongControl,      // 3964R: NAK instead of DLE to the STX; SINEC L1: acknowledge 02h
  BadBlockCheck,     // the answer's block check (SINEC L1: data check) is off by one bit
  ReactionError,     // 3964R: error number in the fourth reaction byte; SINEC L1: status bit 0
  ShortAnswer,       // 3964R: two data bytes fewer (a send: three reaction bytes);
                     // SINEC L1: an answer of 40 bytes
  LongAnswer,        // 3964R: two data bytes more (a send: five reaction bytes);
                     // SINEC L1: an answer that announces 70 bytes
  StuckTransmitter,  // the PC's transmitter is held and never empties
};

// One telegram the PLC took off the line: an RK512 fetch or send (with its block check
// right or wrong), or the data of a SINEC L1 request.
struct PlcTelegram {
  enum class Kind : uint8_t { Fetch, Send, SinecL1 };
  int64_t time;  // PC time in ns of its last byte
  Kind kind;
  uint8_t block = 0, word = 0, words = 0;  // RK512
  std::vector<uint8_t> data;               // the data of a send or of a SINEC L1 request
  bool blockCheckOk = true;
};

// One thing the PC put on the line, as the PLC saw it.
struct PlcLineEvent {
  int64_t time;   // PC time in ns
  bool isBreak;   // a break edge rather than a byte
  bool breakOn;   // for a break edge
  uint8_t value;  // for a byte
};

class PlcPeer : public platform::SerialPeer {
 public:
  explicit PlcPeer(PlcProtocol protocol = PlcProtocol::Auto);

  PlcProtocol Protocol() const { return protocol_; }
  void SetProtocol(PlcProtocol protocol);

  // The fault for the next `count` exchanges (-1: for all of them). An exchange is counted
  // at the PC's connection request; a held transmitter at each break the PC makes.
  void InjectFault(PlcFault fault, int count = -1);
  PlcFault Fault() const { return fault_; }
  // The fault for the exchanges numbered first .. first + count - 1 (the PC's connection
  // requests are numbered from 1 since the PLC started), before any fault of InjectFault.
  void FailExchanges(int first, int count, PlcFault fault);
  // Connection requests (3964R STX and SINEC L1 41h) so far: the number of the last one.
  int Exchanges() const { return exchanges_; }
  uint8_t reactionErrorNumber = 0x05;

  // RK512 data blocks of 256 words each (512 bytes, word w at bytes 2w and 2w+1, high byte
  // first); a block the PC has not touched reads as zeros.
  std::array<uint8_t, 512>& DataBlock(uint8_t number) { return blocks_[number]; }
  void WriteData(uint8_t block, uint8_t word, const std::vector<uint8_t>& bytes);
  std::vector<uint8_t> ReadData(uint8_t block, uint8_t word, int bytes);
  // Called with the block and the PC time in ns when the PLC reads the data of a fetch for
  // its answer: the PLC's own program keeps words up to date there (values it measures).
  std::function<void(uint8_t block, int64_t time)> onFetch;

  // The PLC's fault and message bit images, kept in one data block: the 20-byte fault image
  // (bits 1..160) from `word`, the 64-byte message image (bits 1..512) ten words further.
  // Bit n is bit (n - 1) mod 8 of byte (n - 1) div 8 of its image. Until they are placed the
  // PLC keeps no images and setting a bit does nothing.
  void PlaceEventImages(uint8_t block, uint8_t word);
  void SetFaultBit(int n, bool on);
  void SetMessageBit(int n, bool on);

  // SINEC L1: what the slave answers, and the data of the last request it took.
  std::array<uint8_t, 64> sinecAnswer{};
  std::vector<uint8_t> sinecReceived;
  uint8_t sinecAddress = 4;

  // Reaction times of the PLC: to acknowledge a request, and to open its answer telegram.
  int64_t acknowledgeDelayNs = 200000;
  int64_t reactionDelayNs = 2000000;

  struct Counts {
    int connectionRequests = 0;
    int fetches = 0;            // fetch exchanges completed with the PC's last DLE
    int sends = 0;              // send exchanges completed
    int rejectedTelegrams = 0;  // telegrams from the PC refused (block check, format)
    int breaks = 0;
    int sinecRequests = 0;
    int sinecExchanges = 0;  // SINEC L1 exchanges closed by the PC
  };
  const Counts& counts() const { return counts_; }
  // PC time of the last byte the PLC took from the line (0 before the first).
  int64_t LastByteAt() const { return lastByte_; }

  // Every telegram the PLC took, oldest first, since the last ClearLog.
  const std::vector<PlcTelegram>& Telegrams() const { return telegrams_; }

  // Everything the PC sent, and its breaks, since the last ClearLog.
  const std::vector<PlcLineEvent>& Log() const { return log_; }
  std::vector<uint8_t> ReceivedBytes() const;
  // Lengths of the breaks the PC sent, in ns, oldest first.
  std::vector<int64_t> BreakLengths() const;
  void ClearLog() {
    log_.clear();
    telegrams_.clear();
  }

  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override;
  void OnBreak(platform::SerialLineEnd& line, int64_t time, bool on) override;
  bool HoldsTransmitter(int64_t time) const override;

 private:
  enum class State : uint8_t {
    Idle,
    // 3964R
    Telegram,
    BlockCheck,
    WaitAnswerGrant,
    WaitFinalDle,
    // SINEC L1
    SinecAddress,
    SinecLength,
    SinecHeaderCheck,
    SinecDataStart,
    SinecData,
    SinecDataCheck,
    SinecCloseAddress,
    SinecClose80,
    SinecCloseCheck,
  };

  PlcFault TakeFault();
  void Rk512Byte(platform::SerialLineEnd& line, int64_t time, uint8_t value);
  void SinecByte(platform::SerialLineEnd& line, int64_t time, uint8_t value);
  void Rk512TelegramDone(platform::SerialLineEnd& line, int64_t time);
  void LogTelegram(int64_t time, bool blockCheckOk);
  void Rk512SendAnswer(platform::SerialLineEnd& line, int64_t time);
  void SinecSendAnswer(platform::SerialLineEnd& line, int64_t time);

  PlcProtocol protocol_;
  PlcFault fault_ = PlcFault::None;
  int faultCount_ = 0;
  PlcFault current_ = PlcFault::None;  // the fault of the exchange in progress
  State state_ = State::Idle;
  int64_t lastByte_ = 0;

  std::map<uint8_t, std::array<uint8_t, 512>> blocks_;
  void SetImageBit(int byteOffset, int bits, int n, bool on);
  bool imagesPlaced_ = false;
  uint8_t imageBlock_ = 0, imageWord_ = 0;

  // 3964R telegram in progress.
  std::vector<uint8_t> telegram_;
  uint8_t bcc_ = 0;
  bool dlePending_ = false;
  bool isFetch_ = false;
  uint8_t block_ = 0, word_ = 0, words_ = 0;
  uint8_t reaction_ = 0;

  // SINEC L1 request in progress.
  uint8_t sAddress_ = 0, sLength_ = 0, sCheck_ = 0;
  std::vector<uint8_t> sData_;

  Counts counts_;
  std::vector<PlcLineEvent> log_;
  std::vector<PlcTelegram> telegrams_;
  int exchanges_ = 0;
  std::map<int, PlcFault> failedExchanges_;
};

}  // namespace sim
