/*
 * Plays the robot's side of the serial line, driven entirely by the bytes that arrive at OnByte.
 * Each is logged and then steps a state machine from command through program and bank number to
 * the data, index_ marking the place in the bank. Replies leave through Emit alone, which counts
 * them, applies the injected fault and logs what goes out. The state advances even when Emit
 * withholds the reply.
 */
#include "sim/robot_peer.h"

#include <limits>
#include <stdexcept>

namespace sim {

namespace {
constexpr uint8_t kPing = 0x00;
constexpr uint8_t kUpload = 'L';
constexpr uint8_t kDownload = 'S';
constexpr uint8_t kQuit = 'Q';
constexpr int64_t kForGood = std::numeric_limits<int64_t>::max();

std::size_t BankIndex(int program, int bank) {
  if (program < 1 || program > kRobotPrograms || bank < 0 || bank > 1)
    throw std::out_of_range("robot program 1..30, bank 0..1");
  // The two banks of a program lie side by side: program 1 bank 0 is 0, program 30 bank 1 is 59.
  return static_cast<std::size_t>(2 * (program - 1) + bank);
}
}  // namespace

RobotPeer::RobotPeer() {
  FillPattern();
}

RobotBank& RobotPeer::Bank(int program, int bank) {
  return banks_[BankIndex(program, bank)];
}

const RobotBank& RobotPeer::Bank(int program, int bank) const {
  return banks_[BankIndex(program, bank)];
}

// The index / 256 term keeps blocks of 256 bytes from repeating: for program 1, bank 0, index 0
// gives 17 and index 256 gives 24.
uint8_t RobotPeer::PatternByte(int program, int bank, int index) {
  // Steps of 17 per program and 89 per bank are odd, so no two programs or banks agree on
  // any byte; the byte term runs through all values.
  return static_cast<uint8_t>(index * 31 + index / 256 * 7 + program * 17 + bank * 89);
}

void RobotPeer::FillPattern() {
  for (int p = 1; p <= kRobotPrograms; ++p)
    for (int b = 0; b < 2; ++b)
      for (int i = 0; i < kRobotBankBytes; ++i)
        Bank(p, b)[static_cast<std::size_t>(i)] = PatternByte(p, b, i);
}

void RobotPeer::Fill(uint8_t value) {
  for (RobotBank& b : banks_) b.fill(value);
}

void RobotPeer::InjectFault(RobotFault fault, int atByte, int64_t timeNs) {
  fault_ = fault;
  faultAt_ = atByte;
  faultTime_ = timeNs;
  // Byte numbers restart here, and a running silence ends; a transfer in progress keeps its state.
  sentSinceFault_ = 0;
  silentFrom_ = silentUntil_ = -1;
}

std::vector<uint8_t> RobotPeer::ReceivedBytes() const {
  std::vector<uint8_t> out;
  out.reserve(received_.size());
  for (const RobotLineEvent& e : received_) out.push_back(e.value);
  return out;
}

void RobotPeer::ClearLog() {
  received_.clear();
  sent_.clear();
}

bool RobotPeer::Silent(int64_t time) const {
  return silentFrom_ >= 0 && time >= silentFrom_ && time < silentUntil_;
}

void RobotPeer::Emit(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  int n = sentSinceFault_++;
  switch (fault_) {
    case RobotFault::Silence:
      // Equality, not >=, opens the silence once per injected fault.
      if (n == faultAt_) {
        silentFrom_ = time;
        silentUntil_ = faultTime_ < 0 ? kForGood : time + faultTime_;
      }
      if (Silent(time)) {
        if (silentUntil_ == kForGood) return;
        // The byte that opened a timed silence is held back and goes out as it ends.
        time = silentUntil_;
      }
      break;
    case RobotFault::Slow:
      if (n >= faultAt_) time += faultTime_;
      break;
    case RobotFault::WrongByte:
      if (n == faultAt_) value = static_cast<uint8_t>(~value);
      break;
    case RobotFault::LostByte:
      if (n == faultAt_) return;
      break;
    case RobotFault::None:
      break;
  }
  sent_.push_back({time, value});
  line.Send(time, value);
}

void RobotPeer::SendUploadByte(platform::SerialLineEnd& line, int64_t time) {
  Emit(line, time, Bank(program_, bank_)[static_cast<std::size_t>(index_)]);
}

void RobotPeer::OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  received_.push_back({time, value});
  // Bytes dropped in a silence leave the state alone, so the exchange resumes where it stopped.
  if (Silent(time)) return;
  switch (state_) {
    case State::Idle:
      Emit(line, time, value);
      command_ = value;
      if (value == kPing) ++counts_.pings;
      if (value == kQuit) ++counts_.quits;
      if (value == kUpload || value == kDownload) state_ = State::Program;
      return;
    case State::Program:
      Emit(line, time, value);
      program_ = value;
      state_ = State::Bank;
      return;
    case State::Bank:
      Emit(line, time, value);
      bank_ = value;
      state_ = State::Idle;
      // The state is already Idle, so a bad number ends the command after its echoes, before Bank
      // could throw.
      if (program_ < 1 || program_ > kRobotPrograms || bank_ > 1) return;  // no such bank
      index_ = 0;
      if (command_ == kUpload) {
        state_ = State::UploadEcho;
        SendUploadByte(line, time);
      } else {
        state_ = State::Download;
      }
      return;
    case State::UploadEcho:
      // Compared with the stored byte: after a WrongByte fault, a faithful echo of the inverted
      // byte counts as an error. The upload continues regardless.
      if (value != Bank(program_, bank_)[static_cast<std::size_t>(index_)]) ++counts_.echoErrors;
      if (++index_ == kRobotBankBytes) {
        ++counts_.uploads;
        state_ = State::Idle;
        return;
      }
      SendUploadByte(line, time);
      return;
    case State::Download:
      // Stored before the echo, so a fault on the echo leaves the bank's data correct.
      Bank(program_, bank_)[static_cast<std::size_t>(index_)] = value;
      Emit(line, time, value);
      if (++index_ == kRobotBankBytes) {
        ++counts_.downloads;
        state_ = State::Idle;
      }
      return;
  }
}

}  // namespace sim
