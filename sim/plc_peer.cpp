/*
 * Plays the PLC's side of two serial protocols as a state machine driven by the bytes the PC
 * sends. OnByte picks the protocol and hands the byte to Rk512Byte or SinecByte; these collect and
 * check a telegram, act on it and send the reply with a delay. A fault is drawn once when an
 * exchange opens and kept in current_, which the later steps consult. Both protocols share state_,
 * and a break, a long pause or SetProtocol returns it to Idle.
 */
#include "sim/plc_peer.h"

#include "platform/pc/clock.h"

namespace sim {

namespace {

constexpr uint8_t kStx = 0x02;
constexpr uint8_t kEtx = 0x03;
constexpr uint8_t kDle = 0x10;
constexpr uint8_t kNak = 0x15;

// The PLC drops a telegram whose next character is this late (character delay time).
constexpr int64_t kCharacterDelayNs = 220 * platform::kNsPerMs;
constexpr std::size_t kMaxTelegram = 600;

// Reaction numbers of the PLC for telegrams it cannot serve.
constexpr uint8_t kAddressError = 0x0A;
constexpr uint8_t kLengthError = 0x0C;

constexpr uint8_t kSinecRequest = 0x41;
constexpr uint8_t kSinecAcknowledge = 0x01;
constexpr uint8_t kSinecClose = 0x80;

}  // namespace

PlcPeer::PlcPeer(PlcProtocol protocol) : protocol_(protocol) {}

void PlcPeer::SetProtocol(PlcProtocol protocol) {
  protocol_ = protocol;
  state_ = State::Idle;
}

// A negative count never runs down, so the fault then stays until it is replaced.
void PlcPeer::InjectFault(PlcFault fault, int count) {
  fault_ = fault;
  faultCount_ = fault == PlcFault::None ? 0 : count;
}

// The numbers are those of exchanges_, not counted from this call: first 3 and count 2 mark
// exchanges 3 and 4. A second call for the same number replaces its fault.
void PlcPeer::FailExchanges(int first, int count, PlcFault fault) {
  for (int n = first; n < first + count; ++n) failedExchanges_[n] = fault;
}

// Must be called once per connection request, since it advances exchanges_. A fault set for this
// very exchange goes first and leaves the injected one's count alone; an injected StuckTransmitter
// is passed over here, because breaks use it up in OnBreak.
PlcFault PlcPeer::TakeFault() {
  auto chosen = failedExchanges_.find(++exchanges_);
  if (chosen != failedExchanges_.end()) {
    PlcFault f = chosen->second;
    failedExchanges_.erase(chosen);
    return f;
  }
  if (fault_ == PlcFault::None || fault_ == PlcFault::StuckTransmitter || faultCount_ == 0)
    return PlcFault::None;
  PlcFault f = fault_;
  if (faultCount_ > 0 && --faultCount_ == 0) fault_ = PlcFault::None;
  return f;
}

bool PlcPeer::HoldsTransmitter(int64_t) const {
  return fault_ == PlcFault::StuckTransmitter && faultCount_ != 0;
}

// Addresses count words, so word 10 starts at byte 20; what runs past the end of the block is
// dropped.
void PlcPeer::WriteData(uint8_t block, uint8_t word, const std::vector<uint8_t>& bytes) {
  auto& b = blocks_[block];
  for (std::size_t i = 0; i < bytes.size() && 2 * word + i < b.size(); ++i)
    b[2 * word + i] = bytes[i];
}

std::vector<uint8_t> PlcPeer::ReadData(uint8_t block, uint8_t word, int bytes) {
  auto& b = blocks_[block];
  std::vector<uint8_t> out;
  for (int i = 0; i < bytes && 2 * word + i < static_cast<int>(b.size()); ++i)
    out.push_back(b[2 * word + i]);
  return out;
}

void PlcPeer::PlaceEventImages(uint8_t block, uint8_t word) {
  imagesPlaced_ = true;
  imageBlock_ = block;
  imageWord_ = word;
}

// Bits are numbered from 1: n = 10 is bit 1 of the second byte, mask 0x02. Before the images are
// placed, or with n out of range, nothing changes.
void PlcPeer::SetImageBit(int byteOffset, int bits, int n, bool on) {
  if (!imagesPlaced_ || n < 1 || n > bits) return;
  const int at = 2 * imageWord_ + byteOffset + (n - 1) / 8;
  auto& b = blocks_[imageBlock_];
  if (at >= static_cast<int>(b.size())) return;
  const uint8_t mask = static_cast<uint8_t>(1u << ((n - 1) % 8));
  b[at] = on ? b[at] | mask : b[at] & ~mask;
}

void PlcPeer::SetFaultBit(int n, bool on) {
  SetImageBit(0, 160, n, on);
}

void PlcPeer::SetMessageBit(int n, bool on) {
  // Ten words (20 bytes) after the fault image.
  SetImageBit(20, 512, n, on);
}

std::vector<int64_t> PlcPeer::BreakLengths() const {
  std::vector<int64_t> out;
  int64_t on = 0;
  for (const PlcLineEvent& e : log_) {
    if (!e.isBreak) continue;
    if (e.breakOn)
      on = e.time;
    else
      out.push_back(e.time - on);
  }
  return out;
}

std::vector<uint8_t> PlcPeer::ReceivedBytes() const {
  std::vector<uint8_t> out;
  for (auto& e : log_)
    if (!e.isBreak) out.push_back(e.value);
  return out;
}

void PlcPeer::OnBreak(platform::SerialLineEnd&, int64_t time, bool on) {
  log_.push_back({time, true, on, 0});
  if (!on) return;
  ++counts_.breaks;
  // A break ends whatever exchange was under way.
  state_ = State::Idle;
  // Each break uses up one count, so with a count of 2 the transmitter comes free at the second
  // break.
  if (fault_ == PlcFault::StuckTransmitter && faultCount_ > 0 && --faultCount_ == 0)
    fault_ = PlcFault::None;
}

void PlcPeer::OnByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  log_.push_back({time, false, false, value});
  // Checked before lastByte_ moves on; the late byte itself is then handled as the first of a new
  // exchange.
  if (state_ != State::Idle && time - lastByte_ > kCharacterDelayNs) state_ = State::Idle;
  lastByte_ = time;
  bool sinec = protocol_ == PlcProtocol::SinecL1;
  // In Idle the first byte decides, 0x41 meaning SINEC; afterwards the state does, which needs the
  // SINEC states to stay together from SinecAddress to the end of the enumeration.
  if (protocol_ == PlcProtocol::Auto)
    sinec = state_ == State::Idle ? value == kSinecRequest : state_ >= State::SinecAddress;
  if (sinec)
    SinecByte(line, time, value);
  else
    Rk512Byte(line, time, value);
}

void PlcPeer::Rk512Byte(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  auto reject = [&] {
    ++counts_.rejectedTelegrams;
    line.Send(time + acknowledgeDelayNs, kNak);
    state_ = State::Idle;
  };
  switch (state_) {
    case State::Idle:
      // Only STX opens a connection; the NAK the PC sends before it, and anything else
      // between telegrams, is let go.
      if (value != kStx) return;
      ++counts_.connectionRequests;
      current_ = TakeFault();
      if (current_ == PlcFault::Silence) return;
      if (current_ == PlcFault::WrongControl) {
        line.Send(time + acknowledgeDelayNs, kNak);
        return;
      }
      line.Send(time + acknowledgeDelayNs, kDle);
      telegram_.clear();
      bcc_ = 0;
      dlePending_ = false;
      state_ = State::Telegram;
      return;
    case State::Telegram:
      // Runs over the raw bytes, both halves of a doubled DLE and the closing DLE ETX included;
      // STX is left out, as bcc_ is cleared after it.
      bcc_ ^= value;
      // 10h 10h on the line is one data byte 10h, and 10h 03h ends the telegram; DLE before
      // anything else is rejected.
      if (dlePending_) {
        dlePending_ = false;
        if (value == kDle)
          telegram_.push_back(kDle);
        else if (value == kEtx)
          state_ = State::BlockCheck;
        else
          return reject();
      } else if (value == kDle) {
        dlePending_ = true;
      } else {
        telegram_.push_back(value);
      }
      if (telegram_.size() > kMaxTelegram) reject();
      return;
    case State::BlockCheck:
      // Logged before the check is acted on, so damaged telegrams appear in the log too, marked as
      // such.
      LogTelegram(time, value == bcc_);
      if (value != bcc_) {
        reject();
        return;
      }
      Rk512TelegramDone(line, time);
      return;
    case State::WaitAnswerGrant:
      if (value == kDle)
        Rk512SendAnswer(line, time);
      else
        state_ = State::Idle;
      return;
    case State::WaitFinalDle:
      if (value == kDle) ++(isFetch_ ? counts_.fetches : counts_.sends);
      state_ = State::Idle;
      return;
    default:
      state_ = State::Idle;
      return;
  }
}

void PlcPeer::LogTelegram(int64_t time, bool blockCheckOk) {
  const auto& t = telegram_;
  PlcTelegram entry{time, PlcTelegram::Kind::Send, 0, 0, 0, {}, blockCheckOk};
  if (t.size() >= 10) {
    entry.kind = t[2] == 'E' ? PlcTelegram::Kind::Fetch : PlcTelegram::Kind::Send;
    entry.block = t[4];
    entry.word = t[5];
    entry.words = t[7];
    entry.data.assign(t.begin() + 10, t.end());
  } else {
    entry.data = t;
  }
  telegrams_.push_back(std::move(entry));
}

void PlcPeer::Rk512TelegramDone(platform::SerialLineEnd& line, int64_t time) {
  const auto& t = telegram_;
  bool header = t.size() >= 10 && t[0] == 0 && t[1] == 0 && (t[2] == 'E' || t[2] == 'A') &&
                t[3] == 'D' && t[8] == 0xFF && t[9] == 0xFF;
  // A malformed header gets NAK and ends the exchange; a well-formed request that cannot be served
  // is still accepted and answered with a reaction number. A fetch is the header alone.
  if (!header || (t[2] == 'E' && t.size() != 10)) {
    ++counts_.rejectedTelegrams;
    line.Send(time + acknowledgeDelayNs, kNak);
    state_ = State::Idle;
    return;
  }
  isFetch_ = t[2] == 'E';
  block_ = t[4];
  word_ = t[5];
  words_ = t[7];
  reaction_ = 0;
  // Word 250 with 10 words would end at 260, past the 256 words a block can address.
  if (word_ + words_ > 256)
    reaction_ = kAddressError;
  else if (!isFetch_ && t.size() != 10u + 2u * words_)
    reaction_ = kLengthError;
  // Decided before the data is stored: a nonzero number keeps a send from changing the block.
  if (current_ == PlcFault::ReactionError) reaction_ = reactionErrorNumber;
  if (!isFetch_ && reaction_ == 0)
    WriteData(block_, word_, std::vector<uint8_t>(t.begin() + 10, t.end()));
  // Telegram taken; after working on it the PLC opens its reaction telegram.
  line.Send(time + acknowledgeDelayNs, kDle);
  line.Send(time + reactionDelayNs, kStx);
  state_ = State::WaitAnswerGrant;
}

void PlcPeer::Rk512SendAnswer(platform::SerialLineEnd& line, int64_t time) {
  std::vector<uint8_t> body = {0x00, 0x00, 0x00, reaction_};
  if (!isFetch_ && current_ == PlcFault::ShortAnswer) body.pop_back();
  if (!isFetch_ && current_ == PlcFault::LongAnswer) body.push_back(0x00);
  if (isFetch_ && reaction_ == 0) {
    // Called before the block is read, so the handler can bring the data up to date for this
    // answer.
    if (onFetch) onFetch(block_, time);
    std::vector<uint8_t> data = ReadData(block_, word_, 2 * words_);
    if (current_ == PlcFault::ShortAnswer && data.size() >= 2) data.resize(data.size() - 2);
    if (current_ == PlcFault::LongAnswer) {
      data.push_back(0x5A);
      data.push_back(0xA5);
    }
    body.insert(body.end(), data.begin(), data.end());
  }
  uint8_t bcc = 0;
  int64_t t = time + acknowledgeDelayNs;
  auto put = [&](uint8_t b) {
    bcc ^= b;
    line.Send(t, b);
  };
  // A DLE in the body is doubled so that the PC does not take it for the end; both copies enter
  // the block check.
  for (uint8_t b : body) {
    put(b);
    if (b == kDle) put(b);
  }
  put(kDle);
  put(kEtx);
  if (current_ == PlcFault::BadBlockCheck) bcc ^= 0x01;
  line.Send(t, bcc);
  state_ = State::WaitFinalDle;
}

void PlcPeer::SinecByte(platform::SerialLineEnd& line, int64_t time, uint8_t value) {
  auto drop = [&] {
    ++counts_.rejectedTelegrams;
    state_ = State::Idle;
  };
  switch (state_) {
    case State::Idle:
      if (value != kSinecRequest) return;
      ++counts_.sinecRequests;
      current_ = TakeFault();
      if (current_ == PlcFault::Silence) return;
      if (current_ == PlcFault::WrongControl) {
        line.Send(time + acknowledgeDelayNs, 0x02);
        return;
      }
      line.Send(time + acknowledgeDelayNs, kSinecAcknowledge);
      state_ = State::SinecAddress;
      return;
    case State::SinecAddress:
      sAddress_ = value;
      state_ = State::SinecLength;
      return;
    case State::SinecLength:
      sLength_ = value;
      state_ = State::SinecHeaderCheck;
      return;
    case State::SinecHeaderCheck:
      // For address 1 and length 4 the check is 41h ^ 01h ^ 04h = 44h. A wrong check or another
      // station's address ends the exchange with no answer.
      if (value != (kSinecRequest ^ sAddress_ ^ sLength_) || sAddress_ != sinecAddress) {
        drop();
        return;
      }
      sData_.clear();
      // The data check carries on from the header's; the 00h that opens the data would not alter
      // an XOR, so it is left out.
      sCheck_ = kSinecRequest ^ sAddress_ ^ sLength_;
      if (sLength_ == 0) {
        sinecReceived.clear();
        SinecSendAnswer(line, time);
      } else {
        state_ = State::SinecDataStart;
      }
      return;
    case State::SinecDataStart:
      if (value != 0x00) {
        drop();
        return;
      }
      state_ = State::SinecData;
      return;
    case State::SinecData:
      sData_.push_back(value);
      sCheck_ ^= value;
      if (sData_.size() == sLength_) state_ = State::SinecDataCheck;
      return;
    case State::SinecDataCheck:
      if (value != sCheck_) {
        drop();
        return;
      }
      sinecReceived = sData_;
      telegrams_.push_back({time, PlcTelegram::Kind::SinecL1, 0, 0, 0, sData_, true});
      SinecSendAnswer(line, time);
      return;
    // The PC closes with address, 80h and their XOR; a wrong byte ends the exchange uncounted.
    case State::SinecCloseAddress:
      state_ = value == sinecAddress ? State::SinecClose80 : State::Idle;
      return;
    case State::SinecClose80:
      state_ = value == kSinecClose ? State::SinecCloseCheck : State::Idle;
      return;
    case State::SinecCloseCheck:
      if (value == (sinecAddress ^ kSinecClose)) ++counts_.sinecExchanges;
      state_ = State::Idle;
      return;
    default:
      state_ = State::Idle;
      return;
  }
}

void PlcPeer::SinecSendAnswer(platform::SerialLineEnd& line, int64_t time) {
  uint8_t status = current_ == PlcFault::ReactionError ? 0x01 : 0x00;
  uint8_t length = 64;
  if (current_ == PlcFault::ShortAnswer) length = 40;
  if (current_ == PlcFault::LongAnswer) length = 70;
  int64_t t = time + reactionDelayNs;
  line.Send(t, status);
  line.Send(t, length);
  line.Send(t, status ^ length);
  uint8_t check = status ^ length;
  if (length > 0) {
    line.Send(t, 0x00);
    for (int i = 0; i < length; ++i) {
      // sinecAnswer supplies 64 bytes; the six extra ones of a long answer are their own index, 64
      // to 69.
      uint8_t b = i < 64 ? sinecAnswer[i] : static_cast<uint8_t>(i);
      check ^= b;
      line.Send(t, b);
    }
    if (current_ == PlcFault::BadBlockCheck) check ^= 0x01;
    line.Send(t, check);
  }
  state_ = State::SinecCloseAddress;
}

}  // namespace sim
