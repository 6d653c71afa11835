#include "platform/pc/uart.h"

#include <algorithm>
#include <vector>

#include "platform/pc/pc.h"
#include "platform/pc/serial_line.h"

namespace platform {

namespace {
constexpr uint8_t kLcrDivisorLatch = 0x80;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLsrErrors = kLsrOverrun | kLsrParityError | kLsrFramingError | kLsrBreak;
constexpr int64_t kHostPollNs = 100 * kNsPerUs;
}  // namespace

Uart::Uart(Pc& thePc, int com)
    : pc_(thePc), clock_(thePc.clock), com_(com), base_(com == 1 ? 0x3F8 : 0x2F8) {
  // The line first: one that cannot be had ends the program before it starts.
  std::string name = com == 1 ? "COM1" : "COM2";
  std::string line = pc_.Setting(name, "sim");
  constexpr const char* kLines =
      "sim, pty, none, or the path of a serial device that can be opened (/dev/ttyUSB0)";
  std::string link = pc_.Setting(name + "_LINK", "");
  std::string lineError;
  if (line == "sim") {
    backing_ = SerialBacking::Sim;
  } else if (line == "none" || line.empty()) {
    backing_ = SerialBacking::None;
  } else if (line == "pty") {
    host_ = HostLine::OpenPty(link, lineError);
    if (!lineError.empty() && !link.empty() && host_)
      BadSetting(name + "_LINK", link, lineError,
                 "a path whose folder exists and where no file other than a symbolic link lies");
    if (!host_) BadSetting(name, line, lineError, kLines);
    backing_ = SerialBacking::Pty;
  } else if (line[0] == '/') {
    host_ = HostLine::OpenDevice(line, lineError);
    if (!host_) BadSetting(name, line, lineError, kLines);
    backing_ = SerialBacking::Device;
  } else {
    BadSetting(name, line, "not a line it knows", kLines);
  }
  if (!link.empty() && backing_ != SerialBacking::Pty)
    BadSetting(name + "_LINK", link, "only a pty line has a far end to link to",
               "a path, with " + name + "=pty");
  ports_ = pc_.bus.RegisterPorts(base_, static_cast<uint16_t>(base_ + 7), this);
  if (host_) {
    host_->SetFormat(Baud(), lcr_);
    pc_.clock.SetPaced(true);  // the far end lives in real time, and hears from us often
    pc_.clock.SetSleepStep(kNsPerMs);
  }
  // The far end sees bytes leave, and its bytes come in, also while the program waits.
  listener_ = pc_.clock.AddSyncListener([this] { Update(); });
}

Uart::~Uart() = default;

Handle<Uart> Uart::Connect(SerialPeer& peer) {
  ++connection_;  // an older handle no longer stands for the connected peer
  peer_ = &peer;
  peer.OnAttach(*this, clock_.Now());
  return Handle<Uart>(self_, connection_);
}

void Uart::Remove(uint64_t id) {
  if (id == connection_) peer_ = nullptr;
}

std::string Uart::SlavePath() const {
  return host_ && !host_->IsDevice() ? host_->SlavePath() : std::string();
}

long Uart::Baud() const {
  uint16_t d = Divisor();
  return d ? static_cast<long>(kUartClockHz / (16 * static_cast<int64_t>(d))) : 0;
}

int64_t Uart::ByteTimeNs() const {
  // Start bit, data bits, parity bit, stop bits (1.5 with 5 data bits), in half bits.
  int dataBits = 5 + (lcr_ & 3);
  int halfBits = 2 * (1 + dataBits) + ((lcr_ & 0x08) ? 2 : 0);
  halfBits += (lcr_ & 0x04) ? (dataBits == 5 ? 3 : 4) : 2;
  int64_t divisor = Divisor() ? Divisor() : 65536;
  return static_cast<int64_t>(halfBits) * divisor * 16 * kNsPerSecond / (2 * kUartClockHz);
}

void Uart::Send(int64_t time, uint8_t value) {
  int64_t start = time > rxLineFree_ ? time : rxLineFree_;
  rxLineFree_ = start + ByteTimeNs();
  rxLine_.push_back({rxLineFree_, value, 0});
  Replan();
}

void Uart::StartShift(int64_t time) {
  if (!holdingFull_ || shifting_) return;
  if (peer_ && peer_->HoldsTransmitter(time)) return;
  shift_ = holding_;
  holdingFull_ = false;
  shifting_ = true;
  shiftInBreak_ = BreakOn();
  shiftEnd_ = time + ByteTimeNs();
}

void Uart::Deliver(int64_t time, uint8_t value) {
  if (peer_) peer_->OnByte(*this, time, value);
  if (host_) host_->Write(value);
}

void Uart::Replan() {
  int64_t due = kNoEvent;
  if (host_ || (holdingFull_ && !shifting_)) due = 0;
  if (shifting_) due = std::min(due, shiftEnd_);
  if (!rxLine_.empty()) due = std::min(due, rxLine_.front().time);
  dueAt_ = due;
}

void Uart::UpdateDue() {
  if (updating_) return;
  updating_ = true;
  int64_t now = clock_.Now();
  while (shifting_ && shiftEnd_ <= now) {
    shifting_ = false;
    // A byte sent while the line was held in break never reaches the far end.
    if (!shiftInBreak_) Deliver(shiftEnd_, shift_);
    StartShift(shiftEnd_);
  }
  StartShift(now);  // a transmitter that was held off goes on once it is let go
  if (host_ && (lastHostPoll_ < 0 || now - lastHostPoll_ >= kHostPollNs)) {
    lastHostPoll_ = now;
    std::vector<HostLine::Received> in;
    host_->Read(in);
    int64_t byteTime = ByteTimeNs();
    // A device hands a byte over once it has come down its wire; a pseudo-terminal has no
    // wire, so its byte starts on the line when it is seen and is in one character later.
    const int64_t wire = host_->IsDevice() ? 0 : byteTime;
    for (auto& r : in) {
      int64_t t = std::max(rxLineFree_ + byteTime, now + wire);
      rxLineFree_ = t;
      rxLine_.push_back({t, r.value, r.status});
    }
  }
  while (!rxLine_.empty() && rxLine_.front().time <= now) {
    // On a real line a byte that finds the last one unread waits in the host's buffers:
    // when the clock jumps to catch up with the wall clock, the bytes the far end sent at
    // its own pace must not be lost to an overrun that never happened on the wire.
    if (host_ && (rxStatus_ & kLsrDataReady)) break;
    const RxEntry& e = rxLine_.front();
    // A byte that finds the last one still unread overwrites it.
    if (rxStatus_ & kLsrDataReady) rxStatus_ |= kLsrOverrun;
    rbr_ = e.value;
    rxStatus_ |= kLsrDataReady | e.status;
    rxLine_.pop_front();
  }
  updating_ = false;
  Replan();
}

void Uart::LineFormatChanged() {
  if (host_ && !(lcr_ & kLcrDivisorLatch)) host_->SetFormat(Baud(), lcr_);
}

void Uart::BreakChanged() {
  bool on = BreakOn();
  if (on && shifting_) shiftInBreak_ = true;
  if (peer_) peer_->OnBreak(*this, pc_.clock.Now(), on);
  if (host_) host_->SetBreak(on);
}

uint8_t Uart::In8(uint16_t port) {
  Update();
  switch (port - base_) {
    case 0:
      if (lcr_ & kLcrDivisorLatch) return dll_;
      rxStatus_ &= static_cast<uint8_t>(~kLsrDataReady);
      return rbr_;
    case 1:
      return (lcr_ & kLcrDivisorLatch) ? dlm_ : ier_;
    case 2:
      return 0x01;  // no interrupt pending
    case 3:
      return lcr_;
    case 4:
      return mcr_;
    case 5: {
      uint8_t lsr = rxStatus_;
      if (!holdingFull_) lsr |= kLsrHoldingEmpty;
      if (!holdingFull_ && !shifting_) lsr |= kLsrShiftEmpty;
      rxStatus_ &= static_cast<uint8_t>(~kLsrErrors);
      return lsr;
    }
    case 6:
      // Clear to send, data set ready and carrier while something is on the line.
      return (peer_ || host_) ? 0xB0 : 0x00;
    default:
      return scr_;
  }
}

void Uart::Out8(uint16_t port, uint8_t value) {
  Update();
  switch (port - base_) {
    case 0:
      if (lcr_ & kLcrDivisorLatch) {
        dll_ = value;
        LineFormatChanged();
        return;
      }
      // A byte written over a full holding register replaces the one waiting there.
      holding_ = value;
      holdingFull_ = true;
      StartShift(clock_.Now());
      Replan();
      return;
    case 1:
      if (lcr_ & kLcrDivisorLatch) {
        dlm_ = value;
        LineFormatChanged();
      } else {
        ier_ = value & 0x0F;
      }
      return;
    case 2:
      return;  // no FIFO on this UART
    case 3: {
      uint8_t old = lcr_;
      lcr_ = value;
      if ((old ^ value) & kLcrBreak) BreakChanged();
      if ((old ^ value) & static_cast<uint8_t>(~kLcrBreak)) LineFormatChanged();
      return;
    }
    case 4:
      mcr_ = value & 0x1F;
      return;
    case 5:
    case 6:
      return;
    default:
      scr_ = value;
      return;
  }
}

}  // namespace platform
