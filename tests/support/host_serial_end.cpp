/*
 * Bytes pass between a descriptor and a simulated peer in steps of the PC clock. Pump reads first,
 * so replies the peer queues through Send while handling a byte can leave in the same step. If the
 * open fails, Pump does nothing.
 */
#include "tests/support/host_serial_end.h"

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "platform/pc/pc.h"

namespace testsupport {

HostSerialEnd::HostSerialEnd(platform::Pc& thePc, const std::string& path,
                             platform::SerialPeer& peer, int64_t byteTimeNs)
    : pc_(thePc), peer_(peer), byteTimeNs_(byteTimeNs) {
  fd_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd_ >= 0) {
    termios t{};
    if (tcgetattr(fd_, &t) == 0) {
      cfmakeraw(&t);
      t.c_cc[VMIN] = 0;
      t.c_cc[VTIME] = 0;
      tcsetattr(fd_, TCSANOW, &t);
    }
  }
  listener_ = pc_.clock.AddSyncListener([this] { Pump(); });
}

HostSerialEnd::~HostSerialEnd() {
  listener_.Release();
  if (fd_ >= 0) close(fd_);
}

void HostSerialEnd::Send(int64_t time, uint8_t value) {
  int64_t start = time > lineFree_ ? time : lineFree_;
  // Spaces the bytes: with a byte time of 100, sends at 1000 and 1020 start at 1000 and 1100.
  lineFree_ = start + byteTimeNs_;
  out_.push_back({start, value});
}

void HostSerialEnd::Pump() {
  if (fd_ < 0 || pumping_) return;
  // Keeps a Pump called from within OnByte from reading or writing out of turn.
  pumping_ = true;
  int64_t now = pc_.clock.Now();
  uint8_t buf[256];
  for (;;) {
    ssize_t n = read(fd_, buf, sizeof buf);
    if (n <= 0) break;
    for (ssize_t i = 0; i < n; ++i) peer_.OnByte(*this, now, buf[i]);
  }
  while (!out_.empty() && out_.front().time <= now) {
    uint8_t v = out_.front().value;
    ssize_t w = write(fd_, &v, 1);
    if (w < 0 && errno == EAGAIN) break;
    out_.pop_front();
  }
  pumping_ = false;
}

}  // namespace testsupport
