// The robot controller on the far end of the PC's COM1 line. It holds programs 1 to 30, each
// of two banks of 3998 bytes, and speaks the backup program's echo protocol:
//   00h            ping: answered with one byte (00h)
//   'L' p b        each byte echoed; then bank b of program p goes out a byte at a time, each
//                  byte after the PC's echo of the one before (echoes that differ are counted)
//   'S' p b        each byte echoed; then 3998 bytes come in, each echoed, and are stored as
//                  bank b of program p
//   'Q'            echoed and noted: the PC program ends
// Any other byte between exchanges is echoed as it came. Everything the PC sends is logged.
//
// Faults for tests: silence (from byte n on, for a time or for good), a delay on every byte
// (longer than the PC's time-out), a wrong byte, a lost byte. Byte n counts the bytes the
// robot sends after the fault is set, the next one being 0; a bank transfer starts with the
// three echoes of its command, so data byte i of an upload (or the echo of data byte i of a
// download) is byte 3 + i.
//
// Connect it to a port for as long as the handle lives: platform::pc().uart[0]->Connect(robot).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "platform/pc/uart.h"

namespace sim {

inline constexpr int kRobotPrograms = 30;
inline constexpr int kRobotBankBytes = 3998;

enum class RobotFault : uint8_t {
  None,
  Silence,    // from byte n on nothing goes out for the set time (for good when negative); what
              // the PC sends meanwhile is logged and dropped; after the spell byte n goes out
  Slow,       // every byte from byte n on goes out the set time later than it would
  WrongByte,  // byte n goes out with its bits inverted
  LostByte,   // byte n never goes out; the robot goes on as if it had
};

// One byte on the line, as the robot saw it.
struct RobotLineEvent {
  int64_t time;  // machine time in ns: when a byte from the PC had arrived, or when a byte of
                 // the robot was put on the line
  uint8_t value;
  bool operator==(const RobotLineEvent&) const = default;
};

using RobotBank = std::array<uint8_t, kRobotBankBytes>;

class RobotPeer : public platform::SerialPeer {
 public:
  RobotPeer();

  // Bank 0 or 1 of program 1..30 (anything else throws std::out_of_range).
  RobotBank& Bank(int program, int bank);
  const RobotBank& Bank(int program, int bank) const;
  // The bytes every program holds at the start: they differ by program, bank and byte.
  static uint8_t PatternByte(int program, int bank, int index);
  // All banks back to the start pattern, or all to one value.
  void FillPattern();
  void Fill(uint8_t value);

  void InjectFault(RobotFault fault, int atByte = 0, int64_t timeNs = -1);

  struct Counts {
    int pings = 0;
    int uploads = 0;     // banks sent to the PC in full
    int downloads = 0;   // banks taken from the PC in full
    int echoErrors = 0;  // echoes of the PC that differed from the byte sent in an upload
    int quits = 0;
  };
  const Counts& counts() const { return counts_; }

  // What the PC sent, and what the robot sent, since the last ClearLog.
  const std::vector<RobotLineEvent>& Received() const { return received_; }
  const std::vector<RobotLineEvent>& Sent() const { return sent_; }
  std::vector<uint8_t> ReceivedBytes() const;
  void ClearLog();

  void OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) override;

 private:
  enum class State : uint8_t { Idle, Program, Bank, UploadEcho, Download };

  void Emit(platform::SerialLineEnd& line, int64_t time, uint8_t value);
  void SendUploadByte(platform::SerialLineEnd& line, int64_t time);
  bool Silent(int64_t time) const;

  std::array<RobotBank, 2 * kRobotPrograms> banks_{};
  State state_ = State::Idle;
  uint8_t command_ = 0;
  int program_ = 0;
  int bank_ = 0;
  int index_ = 0;  // next data byte of the transfer

  RobotFault fault_ = RobotFault::None;
  int faultAt_ = 0;
  int64_t faultTime_ = -1;
  int sentSinceFault_ = 0;
  int64_t silentFrom_ = -1;
  int64_t silentUntil_ = -1;  // INT64_MAX: for good

  Counts counts_;
  std::vector<RobotLineEvent> received_;
  std::vector<RobotLineEvent> sent_;
};

}  // namespace sim
