// Serial lines backed by host descriptors: a pseudo-terminal pair or a real serial device
// (through termios), for the UART's line.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/pc/uart.h"

namespace platform {

class Pc;

// One end of a host serial line as the UART drives it.
class HostLine {
 public:
  // A new pseudo-terminal pair; the UART holds the master, the slave (SlavePath) is the far
  // end. When `link` is not empty a symbolic link of that name is made to the slave (an
  // existing symbolic link there is replaced; any other file is left alone). Null with
  // `error` set when the pair cannot be made.
  static std::unique_ptr<HostLine> OpenPty(const std::string& link, std::string& error);
  // A serial device, in raw mode; null with `error` set when it cannot be opened.
  static std::unique_ptr<HostLine> OpenDevice(const std::string& path, std::string& error);
  ~HostLine();
  HostLine(const HostLine&) = delete;
  HostLine& operator=(const HostLine&) = delete;

  // Puts one byte on the line; a byte the far end does not take in time is lost, as on
  // a line without handshake.
  void Write(uint8_t value);
  // Takes what has arrived: each byte with the line-status error bits it brings.
  struct Received {
    uint8_t value;
    uint8_t status;
  };
  void Read(std::vector<Received>& out);
  // Baud rate and character format of the UART's line control register (devices only).
  void SetFormat(long baud, uint8_t lineControl);
  void SetBreak(bool on);
  const std::string& SlavePath() const { return slavePath_; }
  bool IsDevice() const { return device_; }

 private:
  HostLine() = default;
  int fd_ = -1;
  int slaveFd_ = -1;  // a pty keeps its slave open so the master never sees a hang-up
  bool device_ = false;
  std::string slavePath_;
  std::string link_;
  int markState_ = 0;  // position in a device's error-mark sequence (FF 00 x)
};

}  // namespace platform
