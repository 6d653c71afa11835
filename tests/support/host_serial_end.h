// Test-only far end of a host serial line: a simulated peer on the slave of the UART's
// pseudo-terminal, so a test can run the link over a real descriptor.
#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "platform/pc/clock.h"
#include "platform/pc/serial_line.h"
#include "platform/pc/uart.h"

namespace platform {
class Pc;
}

namespace testsupport {

// The far end of a host line (typically the slave of a pty pair) with a simulated peer on
// it, run on the PC clock: at every clock step it hands the peer what has arrived
// and writes out what the peer sends once its time has come, at the given line rate.
// It listens on the PC clock for its lifetime.
class HostSerialEnd : private platform::SerialLineEnd {
 public:
  HostSerialEnd(platform::Pc& thePc, const std::string& path, platform::SerialPeer& peer,
                int64_t byteTimeNs);
  ~HostSerialEnd() override;
  HostSerialEnd(const HostSerialEnd&) = delete;
  HostSerialEnd& operator=(const HostSerialEnd&) = delete;

  bool IsOpen() const { return fd_ >= 0; }
  // One step: reads, hands over, writes. The clock listener calls it; a test may call it too.
  void Pump();

 private:
  void Send(int64_t time, uint8_t value) override;
  int64_t ByteTimeNs() const override { return byteTimeNs_; }

  struct Pending {
    int64_t time;  // when the byte may go out
    uint8_t value;
  };
  platform::Pc& pc_;
  platform::SerialPeer& peer_;
  int64_t byteTimeNs_;
  int fd_ = -1;
  int64_t lineFree_ = 0;
  std::deque<Pending> out_;
  platform::SyncListener listener_;
  bool pumping_ = false;
};

}  // namespace testsupport
