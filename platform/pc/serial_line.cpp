#include "platform/pc/serial_line.h"

#include <cerrno>

#include "platform/host/files.h"
#include "platform/host/process.h"
#include "platform/host/serial.h"

namespace platform {

namespace {
std::string ErrnoText(const std::string& what) {
  return what + ": " + host::ErrorText(errno);
}
}  // namespace

std::unique_ptr<HostLine> HostLine::OpenPty(const std::string& link, std::string& error) {
  std::string name;
  int master = host::OpenPtyMaster(name);
  if (master < 0) {
    error = ErrnoText("pty");
    return nullptr;
  }
  int slave = host::Open(name, host::kOpenReadWrite | host::kOpenNoTerminal | host::kOpenNoDelay);
  if (slave < 0) {
    error = ErrnoText(name);
    host::Close(master);
    return nullptr;
  }
  host::MakeRaw(slave);
  std::unique_ptr<HostLine> line(new HostLine);
  line->fd_ = master;
  line->slaveFd_ = slave;
  line->slavePath_ = name;
  if (!link.empty()) {
    host::FileInfo st;
    bool free = !host::LinkInfo(link, st) || st.isLink;
    if (free) {
      host::Erase(link);
      if (host::MakeLink(name, link))
        line->link_ = link;
      else
        error = "cannot make the link: " + host::ErrorText(errno);
    } else {
      error = "a file that is not a symbolic link lies there";
    }
  }
  return line;
}

std::unique_ptr<HostLine> HostLine::OpenDevice(const std::string& path, std::string& error) {
  // Close-on-exec: a program started from this one does not hold the line.
  int fd = host::Open(path, host::kOpenReadWrite | host::kOpenNoTerminal | host::kOpenNoDelay);
  if (fd < 0) {
    error = host::ErrorText(errno);
    return nullptr;
  }
  if (!host::IsTerminal(fd)) {
    error = "not a serial device";
    host::Close(fd);
    return nullptr;
  }
  // Two programs on one line would garble each other's telegrams: a device that another
  // program holds is refused.
  std::string holder;
  if (!host::LockExclusive(fd, holder)) {
    error = "in use by another program" + (holder.empty() ? "" : " (" + holder + ")");
    host::Close(fd);
    return nullptr;
  }
  std::unique_ptr<HostLine> line(new HostLine);
  line->fd_ = fd;
  line->device_ = true;
  line->SetFormat(9600, 0x03);
  return line;
}

HostLine::~HostLine() {
  host::Close(fd_);
  host::Close(slaveFd_);
  if (!link_.empty()) host::Erase(link_);
}

void HostLine::Write(uint8_t value) {
  if (fd_ < 0) return;
  int err = 0;
  host::WriteOn(fd_, &value, 1, err);  // a full line drops the byte
}

void HostLine::Read(std::vector<Received>& out) {
  if (fd_ < 0) return;
  uint8_t buf[256];
  for (;;) {
    const int64_t n = host::ReadOn(fd_, buf, sizeof buf);
    if (n <= 0) return;
    for (int64_t i = 0; i < n; ++i) {
      uint8_t c = buf[i];
      if (!device_) {
        out.push_back({c, 0});
        continue;
      }
      // The device marks errors: FF FF is a data byte FF, FF 00 00 a break, FF 00 x a
      // byte x with a parity or framing error.
      switch (markState_) {
        case 0:
          if (c == 0xFF)
            markState_ = 1;
          else
            out.push_back({c, 0});
          break;
        case 1:
          if (c == 0xFF) {
            out.push_back({0xFF, 0});
            markState_ = 0;
          } else {
            markState_ = 2;
          }
          break;
        default:
          if (c == 0)
            out.push_back({0, kLsrBreak});
          else
            out.push_back({c, kLsrParityError});
          markState_ = 0;
          break;
      }
    }
  }
}

void HostLine::SetFormat(long baud, uint8_t lineControl) {
  if (!device_) return;
  host::LineParity parity = host::LineParity::None;
  if (lineControl & 0x08) {
    const bool even = lineControl & 0x10;
    // Stick parity: always 0 with "even" set, always 1 without.
    if (lineControl & 0x20)
      parity = even ? host::LineParity::Space : host::LineParity::Mark;
    else
      parity = even ? host::LineParity::Even : host::LineParity::Odd;
  }
  host::SetLineFormat(fd_, baud, 5 + (lineControl & 3), lineControl & 0x04, parity);
}

void HostLine::SetBreak(bool on) {
  if (fd_ < 0 || !device_) return;  // a pty carries no break
  host::SetBreak(fd_, on);
}

}  // namespace platform
