// Serial ports: an 8250-type UART at 3F8h (COM1) and 2F8h (COM2), polled through its
// registers. Bytes take their line time at the set baud rate and line format on the
// PC clock: the transmit holding register empties when the byte before it has left,
// and received bytes arrive one line time apart (from a pseudo-terminal, which has no
// wire, the first of them one line time after the far end wrote it).
//
// Each port's line is chosen by its setting COM1 / COM2 (default sim):
//   sim          a simulated peer that the program or test connects (Connect); until then
//                nothing answers
//   pty          a pseudo-terminal pair; the far end is SlavePath() (setting COMn_LINK can
//                name a symbolic link to it)
//   /dev/...     a real serial device through termios (baud, format and break follow the
//                UART's registers)
//   none         no line: bytes go out into nothing and nothing comes back
// A line backed by a host descriptor paces the PC clock to wall time, because what is
// on its far end lives in real time.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "platform/pc/bus.h"
#include "platform/pc/clock.h"

namespace platform {

class Pc;
class HostLine;

// The line as the far end sees it.
class SerialLineEnd {
 public:
  virtual ~SerialLineEnd() = default;
  // Puts a byte on the line towards the PC, starting at `time` (ns of PC time) or when
  // the byte before it has gone, whichever is later.
  virtual void Send(int64_t time, uint8_t value) = 0;
  // Time one character takes on the line at the current baud rate and format.
  virtual int64_t ByteTimeNs() const = 0;
};

// The far end of a line: a simulated PLC, a robot controller, a test. All times are
// PC time in ns.
class SerialPeer {
 public:
  virtual ~SerialPeer() = default;
  // A byte from the PC has fully arrived (its stop bits are over) at `time`.
  virtual void OnByte(SerialLineEnd& line, int64_t time, uint8_t value) = 0;
  // The PC put its line into break (on) or took it out again (off) at `time`.
  virtual void OnBreak(SerialLineEnd& /*line*/, int64_t /*time*/, bool /*on*/) {}
  // The peer was put on the line at `time`: a far end that speaks first can begin here.
  virtual void OnAttach(SerialLineEnd& /*line*/, int64_t /*time*/) {}
  // True while the far end keeps the PC's transmitter from emptying (a line held off).
  virtual bool HoldsTransmitter(int64_t /*time*/) const { return false; }
};

enum class SerialBacking : uint8_t { None, Sim, Pty, Device };

// Line status register bits.
inline constexpr uint8_t kLsrDataReady = 0x01;
inline constexpr uint8_t kLsrOverrun = 0x02;
inline constexpr uint8_t kLsrParityError = 0x04;
inline constexpr uint8_t kLsrFramingError = 0x08;
inline constexpr uint8_t kLsrBreak = 0x10;
inline constexpr uint8_t kLsrHoldingEmpty = 0x20;
inline constexpr uint8_t kLsrShiftEmpty = 0x40;

// The UART's input clock: 1.8432 MHz, divided by 16 times the divisor for the bit rate.
inline constexpr int64_t kUartClockHz = 1843200;

class Uart : public BusDevice, private SerialLineEnd {
 public:
  // com is 1 (3F8h) or 2 (2F8h); the line comes from setting COM1 or COM2.
  Uart(Pc& thePc, int com);
  ~Uart() override;
  Uart(const Uart&) = delete;
  Uart& operator=(const Uart&) = delete;

  uint8_t In8(uint16_t port) override;
  void Out8(uint16_t port, uint8_t value) override;

  // Connects a simulated peer to the line (replacing any other) for as long as the handle
  // lives, which the peer must outlive: when the handle goes, the peer goes off the
  // line (unless another has been attached since); after the UART is gone it does nothing.
  [[nodiscard]] Handle<Uart> Connect(SerialPeer& peer);

  int Com() const { return com_; }
  uint16_t Base() const { return base_; }
  SerialBacking Backing() const { return backing_; }
  // The far end of a pty line ("" for other backings).
  std::string SlavePath() const;
  // Why a pty or device line could not be opened: always "" on a built PC, since such a line
  // ends the building with a SettingError.
  const std::string& LineError() const { return lineError_; }

  // The set-up as the registers hold it.
  uint16_t Divisor() const { return static_cast<uint16_t>(dll_ | (dlm_ << 8)); }
  uint8_t LineControl() const { return lcr_; }
  uint8_t ModemControl() const { return mcr_; }
  uint8_t InterruptEnable() const { return ier_; }
  bool BreakOn() const { return (lcr_ & 0x40) != 0; }
  // Baud rate of the set divisor (0 when the divisor is 0).
  long Baud() const;
  int64_t ByteTimeNs() const override;

 private:
  struct RxEntry {
    int64_t time;  // when the byte's stop bits are over
    uint8_t value;
    uint8_t status;  // error bits it brings into the line status register
  };

  void Send(int64_t time, uint8_t value) override;
  // Brings the line to PC time: only when something is due (dueAt_), as the port is polled
  // a thousand times for every byte that comes in.
  void Update() {
    if (clock_.Now() >= dueAt_) UpdateDue();
  }
  void UpdateDue();
  // The PC time of the next thing the line does by itself: a byte leaving, a byte coming in,
  // the transmitter taking the waiting byte; 0 (always) with a host line, which is read as
  // time goes by.
  void Replan();
  void StartShift(int64_t time);
  void Deliver(int64_t time, uint8_t value);
  void LineFormatChanged();
  void BreakChanged();

  Pc& pc_;
  Clock& clock_;
  int com_;
  uint16_t base_;
  SerialBacking backing_ = SerialBacking::None;
  SerialPeer* peer_ = nullptr;
  std::unique_ptr<HostLine> host_;
  std::string lineError_;  // empty: see LineError

  uint8_t dll_ = 0x0C, dlm_ = 0, ier_ = 0, lcr_ = 0x03, mcr_ = 0, scr_ = 0;

  // Receiver: the buffer register and its status, and bytes still on the way.
  uint8_t rbr_ = 0;
  uint8_t rxStatus_ = 0;  // data ready and error bits
  std::deque<RxEntry> rxLine_;
  int64_t rxLineFree_ = 0;  // when the far end's last byte is over

  // Transmitter: holding register and shift register.
  bool holdingFull_ = false;
  uint8_t holding_ = 0;
  bool shifting_ = false;
  uint8_t shift_ = 0;
  bool shiftInBreak_ = false;  // the byte left while the line was in break
  int64_t shiftEnd_ = 0;
  int64_t lastHostPoll_ = -1;
  int64_t dueAt_ = 0;
  bool updating_ = false;
  SyncListener listener_;
  BusRegistration ports_;
  uint64_t connection_ = 0;  // the connection the newest Connect handle stands for
  std::shared_ptr<Uart*> self_ = std::make_shared<Uart*>(this);

  friend class Handle<Uart>;
  void Remove(uint64_t id);
};

}  // namespace platform
